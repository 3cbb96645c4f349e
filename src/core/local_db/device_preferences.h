#pragma once

#include "core/local_db/database_helper.h"

#include <QCoroTask>
#include <QString>

// Integer settings of this device, one row each in "device_preferences", read with a default.
class DevicePreferences
{
public:
    explicit DevicePreferences(DatabaseHelper& database = DatabaseHelper::instance());

    // The stored integer, or `defaultValue` when the key has no row or its value is not an integer.
    QCoro::Task<int> readInt(QString key, int defaultValue);
    // Stores `value` as decimal text, replacing the key's row.
    QCoro::Task<> writeInt(QString key, int value);

    static QString aDejaVenduKey(const QString& shopId);
    static QString premiersPasTerminesKey(const QString& shopId);
    static QString premiersPasMasquesKey(const QString& shopId);

private:
    DatabaseHelper* m_database;
};
