/*
 * Reads a shop's category from JSON through a field table built on first use and shared by later
 * calls.
 */
#include "features/shop/domain/shop_category.h"

#include "core/validation/champs_json.h"

ShopCategory ShopCategory::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ShopCategory;
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("shopId", &R::shopId), requis("name", &R::name),
        requis("sortOrder", &R::sortOrder) };
    return lire(json, champs);
}
