/*
 * Reads a business sector from JSON through a field table built once, with both keys declared
 * required.
 */
#include "features/shop/domain/business_sector.h"

#include "core/validation/champs_json.h"

BusinessSector BusinessSector::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = BusinessSector;
    static const QList<Champ<R>> champs { requis("code", &R::code), requis("label", &R::label) };
    return lire(json, champs);
}
