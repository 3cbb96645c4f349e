#include "features/supplier/domain/supplier_detail.h"

#include "core/validation/record_fields.h"
#include "features/supplier/domain/supplier_json.h"

using namespace champs;

SupplierDetail SupplierDetail::fromJson(const QJsonObject& json)
{
    const QJsonValue supplier = json.value(QStringLiteral("supplier"));
    if (!supplier.isObject())
        throw ArgumentError(QStringLiteral("Le champ « supplier » n'a pas le type attendu."));
    SupplierDetail detail;
    detail.supplier = Supplier::fromJson(supplier.toObject());
    detail.balance = nombre(json, QStringLiteral("balance"));
    detail.balanceCurrency = texte(json, QStringLiteral("balanceCurrency"));
    detail.orders = supplier_json::liste<SupplierOrder>(json, QStringLiteral("orders"), &SupplierOrder::fromJson);
    detail.invoices
        = supplier_json::liste<SupplierInvoice>(json, QStringLiteral("invoices"), &SupplierInvoice::fromJson);
    return detail;
}
