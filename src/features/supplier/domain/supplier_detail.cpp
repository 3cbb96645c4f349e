#include "features/supplier/domain/supplier_detail.h"

#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

using namespace champs;

SupplierDetail SupplierDetail::fromJson(const QJsonObject& json)
{
    const QJsonValue supplier = json.value(QStringLiteral("supplier"));
    if (!supplier.isObject())
        typeIncorrect(QStringLiteral("supplier"));
    SupplierDetail detail;
    detail.supplier = Supplier::fromJson(supplier.toObject());
    detail.balance = nombre(json, QStringLiteral("balance"));
    detail.balanceCurrency = texte(json, QStringLiteral("balanceCurrency"));
    detail.orders = champs_declares::lireListe<SupplierOrder>(json, QStringLiteral("orders"), &SupplierOrder::fromJson);
    detail.invoices
        = champs_declares::lireListe<SupplierInvoice>(json, QStringLiteral("invoices"), &SupplierInvoice::fromJson);
    return detail;
}
