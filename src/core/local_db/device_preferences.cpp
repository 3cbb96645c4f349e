/*
 * Keeps integers as decimal text, one row per key, in a table of the local database. Reading and
 * writing both go through database(), so the first use may open the file, and a failed opening
 * reaches the caller. The static methods append the shop's id to a fixed prefix, which gives each
 * shop its own value for a setting.
 */
#include "core/local_db/device_preferences.h"

DevicePreferences::DevicePreferences(DatabaseHelper& database) : m_database(&database)
{
}

QCoro::Task<int> DevicePreferences::readInt(QString key, int defaultValue)
{
    LocalDatabase* db = co_await m_database->database();
    QueryOptions options;
    options.columns = { QStringLiteral("value") };
    options.where = QStringLiteral("key = ?");
    options.whereArgs = { key };
    options.limit = 1;
    const SqlRows rows = co_await db->query(QStringLiteral("device_preferences"), options);
    if (rows.isEmpty())
        co_return defaultValue;
    bool ok = false;
    // A text such as "12a", or a number too large for an int, clears ok, and the caller gets its
    // default rather than 0.
    const int value = rows.first().value(QStringLiteral("value")).toString().toInt(&ok, 10);
    co_return ok ? value : defaultValue;
}

QCoro::Task<> DevicePreferences::writeInt(QString key, int value)
{
    LocalDatabase* db = co_await m_database->database();
    QVariantMap row;
    row.insert(QStringLiteral("key"), key);
    row.insert(QStringLiteral("value"), QString::number(value));
    co_await db->insert(QStringLiteral("device_preferences"), row, ConflictRule::Replace);
}

QString DevicePreferences::aDejaVenduKey(const QString& shopId)
{
    return QStringLiteral("dashboard.a_deja_vendu.") + shopId;
}

QString DevicePreferences::premiersPasTerminesKey(const QString& shopId)
{
    return QStringLiteral("dashboard.premiers_pas_termines.") + shopId;
}

QString DevicePreferences::premiersPasMasquesKey(const QString& shopId)
{
    return QStringLiteral("dashboard.premiers_pas_masques.") + shopId;
}
