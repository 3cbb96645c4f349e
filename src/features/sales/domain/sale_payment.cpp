/*
 * Reads and writes a sale's payment as JSON through one field table, so both directions share the
 * same keys and the same rule for each field.
 */
#include "features/sales/domain/sale_payment.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<SalePayment>>& champsDuPaiement()
{
    using namespace champs_json;
    using R = SalePayment;
    // Built on the first call, then reused by later ones.
    static const QList<Champ<R>> champs { requis("method", &R::method), requis("amount", &R::amount),
        omisSiAbsent("reference", &R::reference) };
    return champs;
}

} // namespace

SalePayment SalePayment::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDuPaiement());
}

QJsonObject SalePayment::toJson() const
{
    return champs_json::ecrire(*this, champsDuPaiement());
}
