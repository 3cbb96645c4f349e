/*
 * Converts product parts to and from server JSON and local table rows, and works out how many
 * complete units the parts allow. One table of fields drives both readings and the writing, so a
 * field added there is handled in all three.
 */
#include "features/catalog/domain/product_part.h"

#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

#include <cmath>

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<ProductPart>>& champsDeLaPartie()
{
    using namespace champs_declares;
    // Built on the first call and reused by the later ones.
    static const QList<Champ<ProductPart>> liste {
        texte("id", "id", &ProductPart::id),
        texte("name", "name", &ProductPart::name),
        nombre("salePrice", "sale_price", &ProductPart::salePrice),
        nombreOu("quantityPerUnit", "quantity_per_unit", &ProductPart::quantityPerUnit, 1),
        texteOptionnel("barcode", "barcode", &ProductPart::barcode),
        nombreOu("currentStock", "current_stock", &ProductPart::currentStock, 0),
        drapeau("active", "active", &ProductPart::active, true, Drapeau::un),
        // Parts received inside their product's object may leave their product out.
        bySource(texteOu("productId", "product_id", &ProductPart::productId, ""),
            texte("productId", "product_id", &ProductPart::productId)),
    };
    return liste;
}

} // namespace

ProductPart ProductPart::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLaPartie());
}

ProductPart ProductPart::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDeLaPartie());
}

QVariantMap ProductPart::toRow(const QString& shopId) const
{
    QVariantMap row = champs_declares::versLigne(*this, champsDeLaPartie());
    // The shop is no field of the part: it is added by the caller's value here, and fromRow does
    // not read it back.
    row.insert(QStringLiteral("shop_id"), shopId);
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
        // Only whole units count: a stock of 7 with 2 per unit gives 3. A quantity of zero or less
        // gives 0 instead of dividing by it.
        const double u = part.quantityPerUnit > 0 ? std::floor(part.currentStock / part.quantityPerUnit) : 0;
        // The first part sets the starting value, since a minimum begun at 0 could never rise.
        // Parts giving 3 and 4 units make 3.
        unites = premiere ? u : std::min(unites, u);
        premiere = false;
    }
    return unites;
}
