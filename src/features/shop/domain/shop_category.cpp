#include "features/shop/domain/shop_category.h"

#include "core/validation/record_fields.h"

using namespace champs;

ShopCategory ShopCategory::fromJson(const QJsonObject& json)
{
    ShopCategory category;
    category.id = texte(json, QStringLiteral("id"));
    category.shopId = texte(json, QStringLiteral("shopId"));
    category.name = texte(json, QStringLiteral("name"));
    category.sortOrder = entier(json, QStringLiteral("sortOrder"));
    return category;
}
