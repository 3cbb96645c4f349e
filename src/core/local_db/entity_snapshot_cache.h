#pragma once

#include "core/local_db/database_helper.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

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

    QCoro::Task<> save(QString key, QJsonObject payload);
    // Nothing when the key has no row; throws when the stored row does not decode.
    QCoro::Task<std::optional<CachedSnapshot>> read(QString key);
    QCoro::Task<> remove(QString key);
    // As remove, but never fails.
    QCoro::Task<> oublier(QString key);
    // Removes every key that begins with `prefix` (case-sensitive).
    QCoro::Task<> removeByPrefix(QString prefix);
    QCoro::Task<LocalDatabase*> database();

private:
    DatabaseHelper* m_database;
    Clock* m_clock;
};
