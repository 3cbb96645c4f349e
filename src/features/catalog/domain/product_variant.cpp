/*
 * Converts product variants to and from server JSON and local table rows, and builds the label
 * that names a variant by its axis values. Reading and writing go through one shared table of
 * fields, so the JSON and column names are set in a single place.
 */
#include "features/catalog/domain/product_variant.h"

#include "core/validation/champs_declares.h"

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<ProductVariant>>& champsDeLaVariante()
{
    using namespace champs_declares;
    // Each entry pairs the JSON name with the column name and the member it fills; a member left
    // out would be neither read nor written.
    static const QList<Champ<ProductVariant>> liste {
        texte("id", "id", &ProductVariant::id),
        texte("productId", "product_id", &ProductVariant::productId),
        texte("axis1Value", "axis1_value", &ProductVariant::axis1Value),
        texteOptionnel("axis2Value", "axis2_value", &ProductVariant::axis2Value),
        nombre("salePrice", "sale_price", &ProductVariant::salePrice),
        drapeau("hasOwnPrice", "has_own_price", &ProductVariant::hasOwnPrice, false, Drapeau::un),
        texte("currency", "currency", &ProductVariant::currency),
        texteOptionnel("barcode", "barcode", &ProductVariant::barcode),
        nombreOu("currentStock", "current_stock", &ProductVariant::currentStock, 0),
        drapeau("active", "active", &ProductVariant::active, true, Drapeau::un),
    };
    return liste;
}

} // namespace

ProductVariant ProductVariant::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLaVariante());
}

ProductVariant ProductVariant::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDeLaVariante());
}

QVariantMap ProductVariant::toRow(const QString& shopId) const
{
    QVariantMap row = champs_declares::versLigne(*this, champsDeLaVariante());
    // The shop comes from the caller, as the variant holds no shop of its own.
    row.insert(QStringLiteral("shop_id"), shopId);
    return row;
}

QString ProductVariant::label() const
{
    // An empty second value is treated like an absent one, otherwise "Rouge" would be shown as
    // "Rouge / ".
    if (axis2Value && !axis2Value->isEmpty())
        return axis1Value + QStringLiteral(" / ") + *axis2Value;
    return axis1Value;
}
