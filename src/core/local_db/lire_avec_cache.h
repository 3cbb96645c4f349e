#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

class ConnectivityService;

namespace lire_avec_cache_detail {
// The rule itself; `decode` keeps the decoded value on the caller's side and throws when it cannot.
QCoro::Task<> lire(EntitySnapshotCache cache, QString key, ConnectivityService* connectivity,
    std::function<QCoro::Task<QJsonValue>()> fetch, std::function<void(const QJsonValue&)> decode,
    QString offlineMessage);
} // namespace lire_avec_cache_detail

// Read-through: online, ask the server, decode, keep the raw answer as {"data": …} and give the value;
// offline or after a failure, decode the last snapshot; without a usable one, fail with the server's
// own error, or, when offline, with a StateError carrying `offlineMessage`.
template <typename T>
QCoro::Task<T> lireAvecCache(EntitySnapshotCache cache, QString key, ConnectivityService* connectivity,
    std::function<QCoro::Task<QJsonValue>()> fetch, std::function<T(const QJsonValue&)> decode, QString offlineMessage)
{
    auto value = std::make_shared<std::optional<T>>();
    co_await lire_avec_cache_detail::lire(
        cache, std::move(key), connectivity, std::move(fetch),
        [value, decode = std::move(decode)](const QJsonValue& raw) { value->emplace(decode(raw)); },
        std::move(offlineMessage));
    co_return std::move(**value);
}
