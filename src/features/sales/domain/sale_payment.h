#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One payment of a sale: as the payment screen returns it, as the queued sale and the receipts carry it,
// and as the server answers it.
struct SalePayment
{
    double amount = 0;
    QString method;
    std::optional<QString> reference;

    // Throws when "method" or "amount" is missing or of another type.
    static SalePayment fromJson(const QJsonObject& json);
    // "method", "amount" and, when present, "reference".
    QJsonObject toJson() const;
};
