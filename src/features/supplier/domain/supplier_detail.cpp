/*
 * Reads a supplier's detail from JSON through one field list, built once; depuisLeTelephone is not
 * listed, so it stays false here.
 */
#include "features/supplier/domain/supplier_detail.h"

#include "core/validation/champs_json.h"

SupplierDetail SupplierDetail::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SupplierDetail;
    static const QList<Champ<R>> champs { requiredRead("supplier", &R::supplier), requis("balance", &R::balance),
        requis("balanceCurrency", &R::balanceCurrency), champLu("orders", &R::orders),
        champLu("invoices", &R::invoices) };
    return lire(json, champs);
}
