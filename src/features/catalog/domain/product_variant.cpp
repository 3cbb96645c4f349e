#include "features/catalog/domain/product_variant.h"

#include "core/validation/record_fields.h"

using namespace champs;

ProductVariant ProductVariant::fromJson(const QJsonObject& json)
{
    ProductVariant variant;
    variant.id = texte(json, QStringLiteral("id"));
    variant.productId = texte(json, QStringLiteral("productId"));
    variant.axis1Value = texte(json, QStringLiteral("axis1Value"));
    variant.axis2Value = texteOptionnel(json, QStringLiteral("axis2Value"));
    variant.salePrice = nombre(json, QStringLiteral("salePrice"));
    variant.hasOwnPrice = drapeau(json, QStringLiteral("hasOwnPrice"), false);
    variant.currency = texte(json, QStringLiteral("currency"));
    variant.barcode = texteOptionnel(json, QStringLiteral("barcode"));
    variant.currentStock = nombreOu(json, QStringLiteral("currentStock"), 0);
    variant.active = drapeau(json, QStringLiteral("active"), true);
    return variant;
}

ProductVariant ProductVariant::fromRow(const QVariantMap& row)
{
    ProductVariant variant;
    variant.id = texte(row, QStringLiteral("id"));
    variant.productId = texte(row, QStringLiteral("product_id"));
    variant.axis1Value = texte(row, QStringLiteral("axis1_value"));
    variant.axis2Value = texteOptionnel(row, QStringLiteral("axis2_value"));
    variant.salePrice = nombre(row, QStringLiteral("sale_price"));
    variant.hasOwnPrice = drapeauUn(row, QStringLiteral("has_own_price"), false);
    variant.currency = texte(row, QStringLiteral("currency"));
    variant.barcode = texteOptionnel(row, QStringLiteral("barcode"));
    variant.currentStock = nombreOu(row, QStringLiteral("current_stock"), 0);
    variant.active = drapeauUn(row, QStringLiteral("active"), true);
    return variant;
}

QVariantMap ProductVariant::toRow(const QString& shopId) const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("axis1_value"), axis1Value },
        { QStringLiteral("axis2_value"), ouNul(axis2Value) },
        { QStringLiteral("sale_price"), salePrice },
        { QStringLiteral("has_own_price"), enDrapeau(hasOwnPrice) },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("barcode"), ouNul(barcode) },
        { QStringLiteral("current_stock"), currentStock },
        { QStringLiteral("active"), enDrapeau(active) },
    };
}

QString ProductVariant::label() const
{
    if (axis2Value && !axis2Value->isEmpty())
        return axis1Value + QStringLiteral(" / ") + *axis2Value;
    return axis1Value;
}
