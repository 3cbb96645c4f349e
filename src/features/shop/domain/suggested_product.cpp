#include "features/shop/domain/suggested_product.h"

#include "core/validation/record_fields.h"

using namespace champs;

SuggestedProduct SuggestedProduct::fromJson(const QJsonObject& json)
{
    SuggestedProduct product;
    product.name = texteOu(json, QStringLiteral("name"), QString());
    product.category = texteOu(json, QStringLiteral("category"), QString());
    product.unitCode = texteOu(json, QStringLiteral("unitCode"), QStringLiteral("PIECE"));
    product.tracksSerialNumbers = drapeau(json, QStringLiteral("tracksSerialNumbers"), false);
    product.isService = drapeau(json, QStringLiteral("isService"), false);
    return product;
}
