#pragma once

#include "core/local_db/cached_result.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/api_client.h"
#include "core/network/reponse_serveur.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>

// The object the server answers at `path`, read by `decode`, then kept under `key` as it came: an answer that
// does not decode throws before it can replace the last good copy.
template <typename T>
QCoro::Task<CachedResult<T>> readAndKeep(ApiClient& api, EntitySnapshotCache& cache, Clock& clock, QString key,
    QString path, QUrlQuery query, std::function<T(const QJsonObject&)> decode)
{
    auto reading = api.get(path, query);
    const ApiResponse response = co_await std::move(reading);
    const QJsonObject raw = objetDe(response.data);
    T value = decode(raw);
    const QDateTime now = clock.now();
    auto saving = cache.save(key, raw);
    co_await std::move(saving);
    co_return CachedResult<T> { std::move(value), now, false };
}

// The copy kept under `key`, read by `decode`, as of when it was kept; none when there is none.
template <typename T>
QCoro::Task<std::optional<CachedResult<T>>> keptCopy(
    EntitySnapshotCache& cache, QString key, std::function<T(const QJsonObject&)> decode)
{
    auto reading = cache.read(key);
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    if (!snapshot)
        co_return std::nullopt;
    co_return CachedResult<T> { decode(snapshot->payload), snapshot->syncedAt, true };
}
