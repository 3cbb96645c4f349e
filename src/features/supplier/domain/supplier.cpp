#include "features/supplier/domain/supplier.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"

using namespace champs;

Supplier Supplier::fromJson(const QJsonObject& json)
{
    Supplier supplier;
    supplier.id = texte(json, QStringLiteral("id"));
    supplier.clientSupplierId = texteOu(json, QStringLiteral("clientSupplierId"), *supplier.id);
    supplier.shopId = texte(json, QStringLiteral("shopId"));
    supplier.name = texte(json, QStringLiteral("name"));
    supplier.phone = texte(json, QStringLiteral("phone"));
    supplier.address = texteOptionnel(json, QStringLiteral("address"));
    supplier.notes = texteOptionnel(json, QStringLiteral("notes"));
    supplier.createdAt = instant(json, QStringLiteral("createdAt")).toLocalTime();
    supplier.active = drapeau(json, QStringLiteral("active"), true);
    if (const auto at = instantOptionnel(json, QStringLiteral("deactivatedAt")))
        supplier.deactivatedAt = at->toLocalTime();
    return supplier;
}

Supplier Supplier::fromRow(const SqlRow& row)
{
    Supplier supplier;
    supplier.id = texteOptionnel(row, QStringLiteral("id"));
    supplier.clientSupplierId = texte(row, QStringLiteral("client_supplier_id"));
    supplier.shopId = texte(row, QStringLiteral("shop_id"));
    supplier.name = texte(row, QStringLiteral("name"));
    supplier.phone = texte(row, QStringLiteral("phone"));
    supplier.address = texteOptionnel(row, QStringLiteral("address"));
    supplier.notes = texteOptionnel(row, QStringLiteral("notes"));
    supplier.createdAt = instant(row, QStringLiteral("created_at"));
    supplier.active = drapeauNonNul(row, QStringLiteral("active"), true);
    supplier.deactivatedAt = instantOptionnel(row, QStringLiteral("deactivated_at"));
    return supplier;
}

SqlRow Supplier::toRow() const
{
    return {
        { QStringLiteral("client_supplier_id"), clientSupplierId },
        { QStringLiteral("id"), ouNul(id) },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("address"), ouNul(address) },
        { QStringLiteral("notes"), ouNul(notes) },
        { QStringLiteral("created_at"), localIsoText(createdAt) },
        { QStringLiteral("active"), enDrapeau(active) },
        { QStringLiteral("deactivated_at"), deactivatedAt ? QVariant(localIsoText(*deactivatedAt)) : QVariant() },
    };
}
