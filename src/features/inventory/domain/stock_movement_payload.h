#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What a queued stock movement holds: its kind ("ENTRY", "EXIT", "LOSS", "ADJUSTMENT",
// "COMPOSED_ADJUSTMENT", "SERIAL_INVENTORY"), its product and the figures of its kind. Written by the stock
// screens' repository and read back by its sending, the rules of the queue, the recent-entry warning, the
// refused corrections' banner and the catalogue's stock (as its sending reads it).
struct StockMovementPayload
{
    QString clientOperationId;
    QString kind;
    QString productId;
    std::optional<double> quantity; // an entry, an exit, a loss
    std::optional<double> countedQuantity; // an adjustment
    std::optional<double> countedCompleteUnits; // a composed product's adjustment
    std::optional<QString> note;
    std::optional<double> unitCost; // an entry
    QList<QString> serialNumbers; // an entry, a serial inventory
    std::optional<QString> reason; // a loss

    static StockMovementPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

inline constexpr DeclaredPayload<StockMovementPayload> stockMovementPayload("STOCK_MOVEMENT_CREATED");
