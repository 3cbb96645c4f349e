/*
 * Reads a shop's currency from the local database, with XAF as the answer when no row, no currency
 * or an exception comes back.
 */
#include "features/shop/data/devise_gardee.h"

#include "core/local_db/database_helper.h"
#include "core/local_db/local_database.h"

// shopId is copied into the coroutine, but database is a reference and must outlive the task.
QCoro::Task<QString> deviseGardeeDeLaBoutique(DatabaseHelper& database, QString shopId)
{
    try {
        auto opening = database.database();
        LocalDatabase* db = co_await std::move(opening);
        QueryOptions options;
        options.columns = { QStringLiteral("currency") };
        options.where = QStringLiteral("id = ?");
        options.whereArgs = { shopId };
        options.limit = 1;
        auto reading = db->query(QStringLiteral("shops"), options);
        const SqlRows rows = co_await std::move(reading);
        if (!rows.isEmpty() && !rows.first().value(QStringLiteral("currency")).toString().isEmpty())
            co_return rows.first().value(QStringLiteral("currency")).toString();
    } catch (...) {
    }
    co_return QStringLiteral("XAF");
}
