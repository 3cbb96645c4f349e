#include "features/shop/domain/business_sector.h"

#include "core/validation/record_fields.h"

BusinessSector BusinessSector::fromJson(const QJsonObject& json)
{
    return { champs::texte(json, QStringLiteral("code")), champs::texte(json, QStringLiteral("label")) };
}
