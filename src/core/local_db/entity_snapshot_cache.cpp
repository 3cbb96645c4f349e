/*
 * Keeps JSON objects in a local table, each with the time it was saved. save, read and remove
 * first pass the caller's key through cleGardee, which can change or refuse it, and only then
 * reach the database; sharing that step is what lets them meet on the same row. membreGarde and
 * oublier wrap read and remove for callers that can do without the cache, and swallow their
 * failures. removeByPrefix compares its prefix with the stored keys directly.
 */
#include "core/local_db/entity_snapshot_cache.h"

#include "core/local_db/local_time_text.h"
#include "platform/errors/app_errors.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const QString tableEntitySnapshotCache = QStringLiteral("entity_snapshot_cache");
}

EntitySnapshotCache::EntitySnapshotCache(DatabaseHelper& database, Clock& clock)
    : m_database(&database), m_clock(&clock)
{
}

EntitySnapshotCache::EntitySnapshotCache(
    SessionStore& session, Lecteurs lecteurs, DatabaseHelper& database, Clock& clock)
    : m_database(&database), m_clock(&clock), m_session(&session), m_lecteurs(lecteurs)
{
}

QCoro::Task<std::optional<QString>> EntitySnapshotCache::cleGardee(QString key)
{
    // Without a session the key is stored as given. With one, the rights are read again at each
    // call, so the stored key follows them; when none comes back, save and remove do nothing and
    // read finds nothing.
    if (!m_session)
        co_return key;
    auto reading = lireLesDroits(*m_session);
    const Droits droits = co_await std::move(reading);
    co_return droits.cleDeCopie(key, m_lecteurs);
}

QCoro::Task<LocalDatabase*> EntitySnapshotCache::database()
{
    co_return co_await m_database->database();
}

QCoro::Task<> EntitySnapshotCache::save(QString key, QJsonObject payload)
{
    auto naming = cleGardee(key);
    const std::optional<QString> stored = co_await std::move(naming);
    if (!stored)
        co_return;
    LocalDatabase* db = co_await m_database->database();
    const QString text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    QVariantMap row;
    row.insert(QStringLiteral("cache_key"), *stored);
    row.insert(QStringLiteral("payload_json"), text);
    row.insert(QStringLiteral("synced_at"), localIsoText(m_clock->now()));
    // Payload and time travel in one row, so a reader cannot pair a new payload with an old time.
    co_await db->insert(tableEntitySnapshotCache, row, ConflictRule::Replace);
}

QCoro::Task<std::optional<CachedSnapshot>> EntitySnapshotCache::read(QString key)
{
    auto naming = cleGardee(key);
    const std::optional<QString> stored = co_await std::move(naming);
    if (!stored)
        co_return std::nullopt;
    LocalDatabase* db = co_await m_database->database();
    QueryOptions options;
    options.where = QStringLiteral("cache_key = ?");
    options.whereArgs = { *stored };
    options.limit = 1;
    const SqlRows rows = co_await db->query(tableEntitySnapshotCache, options);
    if (rows.isEmpty())
        co_return std::nullopt;
    const SqlRow& row = rows.first();
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toString().toUtf8(), &error);
    const std::optional<QDateTime> syncedAt = parseIsoInstant(row.value(QStringLiteral("synced_at")).toString());
    // A damaged payload or time is an error here, not a missing copy, so the caller can tell the
    // two apart. The message shows the caller's key, not the stored one.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !syncedAt)
        throw StateError(QStringLiteral("Les données gardées sur cet appareil pour « ") + key
            + QStringLiteral(" » sont illisibles."));
    co_return CachedSnapshot { document.object(), *syncedAt };
}

QCoro::Task<std::optional<QJsonValue>> EntitySnapshotCache::membreGarde(
    QString key, QString membre, QJsonValue::Type kind)
{
    std::optional<CachedSnapshot> snapshot;
    try {
        auto reading = read(key); // named: GCC 12 destroys co_await temporaries twice inside try
        snapshot = co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt; // an unreadable copy counts as none
    }
    // A missing snapshot gives a Null value and a missing member an Undefined one. When an Array
    // is asked for, both fail the type test below, as does a member holding a string.
    const QJsonValue valeur = snapshot ? snapshot->payload.value(membre) : QJsonValue();
    if (valeur.type() != kind)
        co_return std::nullopt;
    co_return valeur;
}

QCoro::Task<> EntitySnapshotCache::remove(QString key)
{
    auto naming = cleGardee(key);
    const std::optional<QString> stored = co_await std::move(naming);
    if (!stored)
        co_return;
    LocalDatabase* db = co_await m_database->database();
    const QVariantList arguments { *stored };
    co_await db->remove(tableEntitySnapshotCache, QStringLiteral("cache_key = ?"), arguments);
}

QCoro::Task<> EntitySnapshotCache::oublier(QString key)
{
    try {
        auto removing = remove(key); // named: GCC 12 destroys co_await temporaries twice inside try
        co_await std::move(removing);
    } catch (...) {
        // Forgetting a snapshot is best effort: a stale row is harmless.
    }
}

QCoro::Task<> EntitySnapshotCache::removeByPrefix(QString prefix)
{
    LocalDatabase* db = co_await m_database->database();
    const QVariantList arguments { prefix.size(), prefix };
    // substr compares the prefix literally, where LIKE would read "_" and "%" as wildcards. For
    // "shop_" the bound values are 5 and "shop_", so a key starting with "shopA" is kept.
    co_await db->remove(tableEntitySnapshotCache, QStringLiteral("substr(cache_key, 1, ?) = ?"), arguments);
}
