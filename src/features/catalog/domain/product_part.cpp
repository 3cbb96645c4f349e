#include "features/catalog/domain/product_part.h"

#include "core/validation/record_fields.h"

#include <cmath>

using namespace champs;

ProductPart ProductPart::fromJson(const QJsonObject& json)
{
    ProductPart part;
    part.id = texte(json, QStringLiteral("id"));
    // Parts received inside their product's object may leave their product out.
    part.productId = texteOu(json, QStringLiteral("productId"), QString());
    part.name = texte(json, QStringLiteral("name"));
    part.salePrice = nombre(json, QStringLiteral("salePrice"));
    part.quantityPerUnit = nombreOu(json, QStringLiteral("quantityPerUnit"), 1);
    part.barcode = texteOptionnel(json, QStringLiteral("barcode"));
    part.currentStock = nombreOu(json, QStringLiteral("currentStock"), 0);
    part.active = drapeau(json, QStringLiteral("active"), true);
    return part;
}

ProductPart ProductPart::fromRow(const QVariantMap& row)
{
    ProductPart part;
    part.id = texte(row, QStringLiteral("id"));
    part.productId = texte(row, QStringLiteral("product_id"));
    part.name = texte(row, QStringLiteral("name"));
    part.salePrice = nombre(row, QStringLiteral("sale_price"));
    part.quantityPerUnit = nombreOu(row, QStringLiteral("quantity_per_unit"), 1);
    part.barcode = texteOptionnel(row, QStringLiteral("barcode"));
    part.currentStock = nombreOu(row, QStringLiteral("current_stock"), 0);
    part.active = drapeauUn(row, QStringLiteral("active"), true);
    return part;
}

QVariantMap ProductPart::toRow(const QString& shopId) const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("name"), name },
        { QStringLiteral("sale_price"), salePrice },
        { QStringLiteral("quantity_per_unit"), quantityPerUnit },
        { QStringLiteral("barcode"), ouNul(barcode) },
        { QStringLiteral("current_stock"), currentStock },
        { QStringLiteral("active"), enDrapeau(active) },
    };
}

double completeStockFromParts(const QList<ProductPart>& parts)
{
    if (parts.isEmpty())
        return 0;
    double unites = 0;
    bool premiere = true;
    for (const ProductPart& part : parts) {
        if (!part.active)
            return 0;
        const double u = part.quantityPerUnit > 0 ? std::floor(part.currentStock / part.quantityPerUnit) : 0;
        unites = premiere ? u : std::min(unites, u);
        premiere = false;
    }
    return unites;
}
