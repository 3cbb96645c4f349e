/*
 * Reads and writes the check payload as JSON through one field table, so a key added there takes
 * effect in both directions.
 */
#include "features/mobile_payment/domain/mobile_money_check_payload.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<MobileMoneyCheckPayload>>& mobileMoneyCheckFields()
{
    using namespace champs_json;
    using R = MobileMoneyCheckPayload;
    // Built at the first call and shared afterwards; `note` is the one field not declared with
    // requis.
    static const QList<Champ<R>> champs { requis("saleId", &R::saleId), requis("date", &R::date),
        requis("status", &R::status), champ("note", &R::note) };
    return champs;
}

} // namespace

MobileMoneyCheckPayload MobileMoneyCheckPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, mobileMoneyCheckFields());
}

QJsonObject MobileMoneyCheckPayload::toJson() const
{
    return champs_json::ecrire(*this, mobileMoneyCheckFields());
}
