/*
 * Builds a CustomUnit from a JSON object through a table, built once, that ties each key to the
 * field it fills; a new field needs its own entry.
 */
#include "features/catalog/domain/custom_unit.h"

#include "core/validation/champs_json.h"

CustomUnit CustomUnit::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CustomUnit;
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("name", &R::name),
        champ("decimalQuantity", &R::decimalQuantity), champ("requiresPackagingSize", &R::requiresPackagingSize),
        champ("packagingSizeLabel", &R::packagingSizeLabel), champ("retailUnitLabel", &R::retailUnitLabel) };
    return lire(json, champs);
}
