#include "features/inventory/domain/stock_movement_payload.h"

#include "core/validation/champs_json.h"

namespace {

// A figure not given is left out; the note is always written (null when none) and the serial numbers too (an
// empty list when none).
// Read back, a value of another kind refuses the payload.
const QList<champs_json::Champ<StockMovementPayload>>& stockMovementFields()
{
    using namespace champs_json;
    using R = StockMovementPayload;
    static const QList<champs_json::Champ<R>> champs { champ("clientOperationId", &R::clientOperationId),
        requis("kind", &R::kind), requis("productId", &R::productId), omisSiAbsent("quantity", &R::quantity),
        omisSiAbsent("countedQuantity", &R::countedQuantity),
        omisSiAbsent("countedCompleteUnits", &R::countedCompleteUnits), champ("note", &R::note),
        omisSiAbsent("unitCost", &R::unitCost), champ("serialNumbers", &R::serialNumbers),
        omisSiAbsent("reason", &R::reason) };
    return champs;
}

} // namespace

StockMovementPayload StockMovementPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, stockMovementFields());
}

QJsonObject StockMovementPayload::toJson() const
{
    return champs_json::ecrire(*this, stockMovementFields());
}
