#include "features/catalog/domain/custom_unit.h"

#include "core/validation/record_fields.h"

CustomUnit CustomUnit::fromJson(const QJsonObject& json)
{
    CustomUnit unit;
    unit.id = champs::texte(json, QStringLiteral("id"));
    unit.name = champs::texte(json, QStringLiteral("name"));
    unit.decimalQuantity = champs::drapeau(json, QStringLiteral("decimalQuantity"), false);
    unit.requiresPackagingSize = champs::drapeau(json, QStringLiteral("requiresPackagingSize"), false);
    unit.packagingSizeLabel = champs::texteOptionnel(json, QStringLiteral("packagingSizeLabel"));
    unit.retailUnitLabel = champs::texteOptionnel(json, QStringLiteral("retailUnitLabel"));
    return unit;
}
