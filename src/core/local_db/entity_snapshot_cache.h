#pragma once

#include "core/local_db/database_helper.h"
#include "core/session/droits.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <type_traits>

// The last JSON answer kept under a cache key, with the local time at which it was saved.
struct CachedSnapshot
{
    QJsonObject payload;
    QDateTime syncedAt;
};

// The snapshots of server reads in "entity_snapshot_cache". Every instance shares the one table.
class EntitySnapshotCache
{
public:
    explicit EntitySnapshotCache(DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    // Copies of answers only `lecteurs` may read: each kept under its key, ":" and the signed-in user's
    // identifier, and read back only while that user may read it. Where no signed-in user may read it,
    // nothing is kept, read or removed.
    EntitySnapshotCache(SessionStore& session, Lecteurs lecteurs, DatabaseHelper& database = DatabaseHelper::instance(),
        Clock& clock = Clock::system());

    QCoro::Task<> save(QString key, QJsonObject payload);
    // Nothing when the key has no row; throws when the stored row does not decode.
    QCoro::Task<std::optional<CachedSnapshot>> read(QString key);
    // The member `membre` of the copy under `key` when it is of `kind`; none when there is none or it
    // cannot be read.
    QCoro::Task<std::optional<QJsonValue>> membreGarde(QString key, QString membre, QJsonValue::Type kind);
    QCoro::Task<> remove(QString key);
    // As remove, but never fails.
    QCoro::Task<> oublier(QString key);
    // Removes every key that begins with `prefix` (case-sensitive).
    QCoro::Task<> removeByPrefix(QString prefix);
    QCoro::Task<LocalDatabase*> database();
    // The key a copy is kept under for the signed-in user; none where this cache keeps no copy for them.
    QCoro::Task<std::optional<QString>> cleGardee(QString key);

    // The copy under `key` as `decode` reads it; none when there is none, or it cannot be read or decoded.
    template <typename Decode>
    auto copieDecodee(QString key, Decode decode)
        -> QCoro::Task<std::optional<std::invoke_result_t<Decode, const CachedSnapshot&>>>;

private:
    DatabaseHelper* m_database;
    Clock* m_clock;
    SessionStore* m_session = nullptr; // set for copies kept per user
    Lecteurs m_lecteurs = Lecteurs::proprietaire;
};

template <typename Decode>
auto EntitySnapshotCache::copieDecodee(QString key, Decode decode)
    -> QCoro::Task<std::optional<std::invoke_result_t<Decode, const CachedSnapshot&>>>
{
    std::optional<std::invoke_result_t<Decode, const CachedSnapshot&>> value;
    try {
        auto reading = read(key); // named: GCC 12 destroys co_await temporaries twice inside try
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        if (snapshot)
            value = decode(*snapshot);
    } catch (...) {
        value.reset();
    }
    co_return value;
}
