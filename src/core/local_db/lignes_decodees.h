#pragma once

#include "core/local_db/database_helper.h"
#include "core/local_db/local_database.h"
#include "core/local_db/parallel_decoding.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The rows of `table` that `options` select, in their order, each read by `T::fromRow`.
template <typename T>
QCoro::Task<QList<T>> lignesDecodees(DatabaseHelper& database, QString table, QueryOptions options)
{
    // Named first: GCC 12 destroys the temporaries of a co_await expression twice.
    auto opening = database.database();
    LocalDatabase* db = co_await std::move(opening);
    // Decoded as the rows come: a large table is never held as rows beside its records.
    auto reading = db->run([table = std::move(table), options = std::move(options)](SqlExecutor& sql) {
        QList<T> decoded;
        QVariantList arguments;
        forEachDecoded<T>(
            sql, SqlExecutor::select(table, options, arguments), arguments,
            [] { return [](const SqlRow& row) { return T::fromRow(row); }; },
            [&decoded](T&& record) { decoded.append(std::move(record)); });
        return decoded;
    });
    co_return co_await std::move(reading);
}

// The same for the rows that `where` (with its `arguments`) selects, sorted by `orderBy` when given.
template <typename T>
QCoro::Task<QList<T>> lignesDecodees(
    DatabaseHelper& database, QString table, QString where, QVariantList arguments, QString orderBy = QString())
{
    QueryOptions options;
    options.where = std::move(where);
    options.whereArgs = std::move(arguments);
    options.orderBy = std::move(orderBy);
    return lignesDecodees<T>(database, std::move(table), std::move(options));
}
