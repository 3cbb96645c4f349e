/*
 * Reads a suggested product from JSON through a field table built once. The "PIECE" given for
 * unitCode repeats the struct's default, so change both together.
 */
#include "features/shop/domain/suggested_product.h"

#include "core/validation/champs_json.h"

SuggestedProduct SuggestedProduct::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SuggestedProduct;
    static const QList<Champ<R>> champs { champ("name", &R::name), champ("category", &R::category),
        ou("unitCode", &R::unitCode, QStringLiteral("PIECE")), champ("tracksSerialNumbers", &R::tracksSerialNumbers),
        champ("isService", &R::isService) };
    return lire(json, champs);
}
