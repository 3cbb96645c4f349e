#pragma once

#include "core/sync/declared_payload.h"
#include "features/sales/domain/sale_payment.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What a queued sale holds, as the server takes it: the one shape the counter writes and every reader of an
// unsent sale (its sending, its rules in the queue, the stock it takes, its line on the pending operations'
// screen) reads back.
struct SalePayloadItem
{
    QString productId;
    std::optional<QString> variantId;
    std::optional<QString> partId;
    double quantity = 0;
    QList<QString> serialNumbers;
    std::optional<double> unitPrice; // a price typed at the counter only

    bool operator==(const SalePayloadItem&) const = default;
    static SalePayloadItem fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct SalePayloadDiscount
{
    QString type;
    double value = 0;

    bool operator==(const SalePayloadDiscount&) const = default;
    static SalePayloadDiscount fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct SalePayload
{
    QString clientSaleId;
    QList<SalePayment> payments;
    std::optional<SalePayloadDiscount> discount;
    QList<SalePayloadItem> items;
    std::optional<QString> customerId;
    std::optional<QString> dueDate; // the day, "yyyy-MM-dd"
    std::optional<QString> clientCashSessionId;
    std::optional<double> cashReceived;

    // What its payments bring, credit included.
    double paidAmount() const;

    static SalePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The lines as the unsent stock reads them, past damage (champs_json::PastDamage): anything but a list has
    // none, an element that is not an object is passed over, a missing quantity takes nothing, and serial numbers
    // that are not a list read as none. Throws ArgumentError when a line's quantity is of another kind: what the
    // sale takes cannot be known.
    static QList<SalePayloadItem> itemsForStock(const QJsonObject& json);
    // Its payments that read, each on its own, whatever else the stored body holds: what an unsent sale counts
    // for in a total. Anything but a list has none; an element that is not an object, or without its method or a
    // numeric amount, adds nothing.
    static QList<SalePayment> paymentsThatRead(const QJsonObject& json);
    // What an unsent sale counts for, wherever it is shown or added up: what its payments that read bring, credit
    // included. None when not one of them reads (a stored empty list brings 0): its amount is unknown, never 0.
    static std::optional<double> amountThatReads(const QJsonObject& json);
};

inline constexpr DeclaredPayload<SalePayload> salePayload("SALE_CREATED");
