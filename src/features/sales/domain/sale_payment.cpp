#include "features/sales/domain/sale_payment.h"

#include "core/validation/record_fields.h"

SalePayment SalePayment::fromJson(const QJsonObject& json)
{
    SalePayment payment;
    payment.method = champs::texte(json, QStringLiteral("method"));
    payment.amount = champs::nombre(json, QStringLiteral("amount"));
    payment.reference = champs::texteOptionnel(json, QStringLiteral("reference"));
    return payment;
}

QJsonObject SalePayment::toJson() const
{
    QJsonObject json { { QStringLiteral("method"), method }, { QStringLiteral("amount"), amount } };
    if (reference)
        json.insert(QStringLiteral("reference"), *reference);
    return json;
}
