#include "features/catalog/domain/product_part.h"

#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

#include <cmath>

using namespace champs;

namespace {

// Read and written alike from the server and the local table; the product has a rule of its own.
const QList<champs_declares::Champ<ProductPart>>& champsDeLaPartie()
{
    using namespace champs_declares;
    static const QList<Champ<ProductPart>> liste {
        texte("id", "id", &ProductPart::id),
        texte("name", "name", &ProductPart::name),
        nombre("salePrice", "sale_price", &ProductPart::salePrice),
        nombreOu("quantityPerUnit", "quantity_per_unit", &ProductPart::quantityPerUnit, 1),
        texteOptionnel("barcode", "barcode", &ProductPart::barcode),
        nombreOu("currentStock", "current_stock", &ProductPart::currentStock, 0),
        drapeau("active", "active", &ProductPart::active, true, Drapeau::un),
    };
    return liste;
}

} // namespace

ProductPart ProductPart::fromJson(const QJsonObject& json)
{
    ProductPart part = champs_declares::depuisJson(json, champsDeLaPartie());
    // Parts received inside their product's object may leave their product out.
    part.productId = texteOu(json, QStringLiteral("productId"), QString());
    return part;
}

ProductPart ProductPart::fromRow(const QVariantMap& row)
{
    ProductPart part = champs_declares::depuisLigne(row, champsDeLaPartie());
    part.productId = texte(row, QStringLiteral("product_id"));
    return part;
}

QVariantMap ProductPart::toRow(const QString& shopId) const
{
    QVariantMap row = champs_declares::versLigne(*this, champsDeLaPartie());
    row.insert(QStringLiteral("shop_id"), shopId);
    row.insert(QStringLiteral("product_id"), productId);
    return row;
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
