/*
 * Reads a value from the server when there is a connection and from the last snapshot otherwise.
 * The fetch function gives raw JSON, which lire hands to decode; the same decode serves the
 * snapshot, so both sources yield the value in one way. A server failure is held back until the
 * snapshot has been tried.
 */
#include "core/local_db/lire_avec_cache.h"

#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "platform/errors/app_errors.h"

std::function<QCoro::Task<QJsonValue>()> lectureDuServeur(ApiClient& api, std::function<QString()> chemin)
{
    // The returned function keeps this pointer, so the ApiClient must outlive it.
    ApiClient* client = &api;
    return [client, chemin = std::move(chemin)]() -> QCoro::Task<QJsonValue> {
        const QString path = chemin();
        auto reading = client->get(path);
        const ApiResponse response = co_await std::move(reading);
        co_return response.data;
    };
}

namespace lire_avec_cache_detail {

QCoro::Task<> lire(EntitySnapshotCache cache, QString key, ConnectivityService* connectivity,
    std::function<QCoro::Task<QJsonValue>()> fetch, std::function<void(const QJsonValue&)> decode,
    QString offlineMessage)
{
    std::exception_ptr serverFailure;
    auto online = connectivity->hasConnection();
    if (co_await std::move(online)) {
        // Awaited tasks are named first inside try blocks (GCC 12 destroys co_await temporaries twice there).
        try {
            auto fetching = fetch();
            const QJsonValue raw = co_await std::move(fetching);
            // Decoding comes before saving, so an answer that does not decode cannot replace a
            // good snapshot.
            decode(raw);
            QJsonObject payload;
            payload.insert(QStringLiteral("data"), raw);
            auto saving = cache.save(key, payload);
            co_await std::move(saving);
            co_return;
        } catch (...) {
            // C++ forbids co_await inside a catch block, so the error is stored and the snapshot
            // is read after it.
            serverFailure = std::current_exception();
        }
    }
    bool fromSnapshot = false;
    try {
        auto reading = cache.read(key);
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        if (snapshot) {
            decode(snapshot->payload.value(QStringLiteral("data")));
            fromSnapshot = true;
        }
    } catch (...) {
        // An unreadable snapshot counts as none.
    }
    if (fromSnapshot)
        co_return;
    if (serverFailure)
        std::rethrow_exception(serverFailure);
    throw StateError(offlineMessage);
}

} // namespace lire_avec_cache_detail
