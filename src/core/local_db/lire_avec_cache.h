#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

class ApiClient;
class ConnectivityService;

// The fetch of a read-through that asks the server for the path `chemin` gives and gives the answer's data. The
// path is built only when the server is asked: an id it needs that is still empty (a shop not chosen yet) never
// keeps the device's copy from being read.
std::function<QCoro::Task<QJsonValue>()> lectureDuServeur(ApiClient& api, std::function<QString()> chemin);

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
    // Named first: GCC 12 destroys the temporaries of a co_await expression twice.
    std::function<void(const QJsonValue&)> keep
        = [value, decode = std::move(decode)](const QJsonValue& raw) { value->emplace(decode(raw)); };
    auto reading = lire_avec_cache_detail::lire(
        std::move(cache), std::move(key), connectivity, std::move(fetch), std::move(keep), std::move(offlineMessage));
    co_await std::move(reading);
    co_return std::move(**value);
}
