/*
 * Keeps one process-wide table of record kinds under a lock: declaring takes it for writing, and a
 * query holds it for reading while it runs the callbacks, so a callback must not declare a kind.
 */
#include "features/catalog/domain/products_kept_here.h"

ProductsKeptHere& ProductsKeptHere::instance()
{
    static ProductsKeptHere kept;
    return kept;
}

void ProductsKeptHere::declare(const QString& kind, Names names, QString refusal)
{
    QWriteLocker locker(&m_lock);
    m_kinds.insert(kind, { std::move(names), std::move(refusal) });
}

std::optional<QString> ProductsKeptHere::refusal(
    SqlExecutor& sql, const QString& shopId, const QString& productId) const
{
    QReadLocker locker(&m_lock);
    for (const Kind& kind : m_kinds) {
        if (kind.names(sql, shopId, productId))
            return kind.refusal;
    }
    return std::nullopt;
}
