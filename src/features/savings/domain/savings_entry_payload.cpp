/*
 * Reads and writes the queued form of a savings entry from one table of fields.
 */
#include "features/savings/domain/savings_entry_payload.h"

#include "core/validation/champs_json.h"

namespace {

// Both directions share this table, so a field added here is read and written alike. Entries
// already queued lack a new field, so it should not be `requis`.
const QList<champs_json::Champ<SavingsEntryPayload>>& savingsEntryFields()
{
    using namespace champs_json;
    using R = SavingsEntryPayload;
    static const QList<Champ<R>> champs { requis("clientEntryId", &R::clientEntryId),
        requis("direction", &R::direction), requis("institution", &R::institution), requis("amount", &R::amount),
        champ("note", &R::note), ou("fromTill", &R::fromTill, true),
        omisSiVide(champ("openingBalance", &R::openingBalance), &R::openingBalance) };
    return champs;
}

} // namespace

SavingsEntryPayload SavingsEntryPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, savingsEntryFields());
}

QJsonObject SavingsEntryPayload::toJson() const
{
    return champs_json::ecrire(*this, savingsEntryFields());
}
