#pragma once

#include "core/sync/pending_operation.h"

#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What an unsent operation does to a shop's stock, in the catalogue's words. The catalogue does not read
// the other features' payloads: each feature whose operations move stock (a sale, a stock movement, a
// supplier's reception) declares here, for its operation type, how its payload reads as these effects.
struct StockEffects
{
    // An article leaving with a sale: a product as complete units, one of its variants or one of its parts.
    struct Sold
    {
        QString productId;
        std::optional<QString> variantId;
        std::optional<QString> partId;
        double quantity = 0;
        QStringList serialNumbers;
    };
    enum class Kind {
        arrived, // complete units in (out when negative): a composed product moves its parts
        left, // units out of the product's own stock
        counted, // the stock counted
        completeUnitsCounted, // a composed product's complete units counted
    };
    struct Moved
    {
        QString productId;
        Kind kind = Kind::arrived;
        double quantity = 0;
    };

    QList<Sold> sold;
    QList<Moved> moved;
};

class PendingStockEffects
{
public:
    using Reader = std::function<StockEffects(const PendingOperation&)>;

    // One declaration for the process, made by each feature when the application starts.
    static PendingStockEffects& instance();

    // Declares or replaces how operations of this type move stock. A reader throws ArgumentError for a payload
    // without its declared shape.
    void declare(const QString& operationType, Reader reader);
    // The operation types that move stock.
    QStringList operationTypes() const;
    // What each operation does, in their order; none for a type that moves no stock, and none for an operation
    // whose reader cannot read what it does.
    QList<StockEffects> effectsOf(const QList<PendingOperation>& operations) const;

private:
    mutable QReadWriteLock m_lock; // read on the database's worker and the pool too
    QHash<QString, Reader> m_readers;
};
