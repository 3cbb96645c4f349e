/*
 * Holds the process-wide table from operation type to the reader that turns its payload into stock
 * effects. Features fill it with declare, and effectsOf looks up and runs the reader of each
 * operation.
 */
#include "features/catalog/domain/pending_stock_effects.h"

#include "platform/errors/app_errors.h"

PendingStockEffects& PendingStockEffects::instance()
{
    static PendingStockEffects effects;
    return effects;
}

void PendingStockEffects::declare(const QString& operationType, Reader reader)
{
    QWriteLocker locker(&m_lock);
    m_readers.insert(operationType, std::move(reader));
}

QStringList PendingStockEffects::operationTypes() const
{
    QReadLocker locker(&m_lock);
    QStringList types = m_readers.keys();
    types.sort();
    return types;
}

QList<StockEffects> PendingStockEffects::effectsOf(const QList<PendingOperation>& operations) const
{
    QList<StockEffects> effects;
    effects.reserve(operations.size());
    // Held while the readers run, so a reader must not call declare: it would wait for this lock
    // forever.
    QReadLocker locker(&m_lock);
    for (const PendingOperation& operation : operations) {
        const auto it = m_readers.constFind(operation.operationType);
        if (it == m_readers.cend()) {
            // An empty entry keeps the result aligned, one effect per operation.
            effects.append(StockEffects {});
            continue;
        }
        // One damaged row costs only its own effect: the catalogue stays readable, and the row shows as
        // unreadable where the unsent operations are listed.
        try {
            effects.append((*it)(operation));
        } catch (const ArgumentError&) {
            effects.append(StockEffects {});
        }
    }
    return effects;
}
