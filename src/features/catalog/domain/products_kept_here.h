#pragma once

#include "core/local_db/sql_executor.h"

#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <functional>
#include <optional>

// Records this device alone keeps that name products (a cart put aside at the counter): a product one of them
// names is not deleted from under it. The catalogue does not read them: each feature that keeps such records
// declares, when the application starts, whether one of a shop's names a product, read through its own record,
// and what the user is told then.
class ProductsKeptHere
{
public:
    // Run on the database's worker.
    using Names = std::function<bool(SqlExecutor&, const QString& shopId, const QString& productId)>;

    static ProductsKeptHere& instance();

    // Declares or replaces a kind of record.
    void declare(const QString& kind, Names names, QString refusal);
    // The refusal of the first kind of record that names the product in the shop; none when none does.
    std::optional<QString> refusal(SqlExecutor& sql, const QString& shopId, const QString& productId) const;

private:
    struct Kind
    {
        Names names;
        QString refusal;
    };
    mutable QReadWriteLock m_lock;
    QMap<QString, Kind> m_kinds;
};
