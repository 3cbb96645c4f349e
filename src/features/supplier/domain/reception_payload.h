#pragma once

#include "core/sync/declared_payload.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// What a queued reception of a supplier's order holds: each line's received and damaged quantities so far,
// and what entered the stock with this reception, by product.
struct ReceptionPayloadLine
{
    QString productId;
    double received = 0;
    double damaged = 0;

    static ReceptionPayloadLine fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct ReceptionPayload
{
    QString orderId;
    QList<ReceptionPayloadLine> lines;
    QHash<QString, double> stockDelta; // units that entered, by product; left out when none did

    // A delta that is not a number refuses the payload (ArgumentError).
    static ReceptionPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What entered the stock, as the unsent stock reads it past a damaged payload: anything but an object is no
    // change; a product listed with a null quantity moves by 0 (it still has a gesture waiting). Throws
    // ArgumentError when a quantity is of another kind.
    static QHash<QString, double> stockDeltaForStock(const QJsonObject& json);
    // What the server takes at the order's own address: the lines; the delta stays on the device, the server
    // counts the reception itself.
    QJsonObject sentBody() const;
};

inline constexpr DeclaredPayload<ReceptionPayload> receptionPayload("SUPPLIER_ORDER_PARTIAL");
