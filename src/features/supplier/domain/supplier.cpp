/*
 * Turns a supplier into and out of JSON and local table rows through one list of field
 * descriptions. Reading JSON, reading a row and writing a row walk that same list, so the three
 * stay in step.
 */
#include "features/supplier/domain/supplier.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<Supplier>>& champsDuFournisseur()
{
    using namespace champs_declares;
    // Built on the first call and then shared. A field added to Supplier must be listed here too:
    // otherwise it is neither read nor stored, while operator== still compares it.
    static const QList<Champ<Supplier>> liste {
        serverId(&Supplier::id),
        deviceId("clientSupplierId", "client_supplier_id", &Supplier::clientSupplierId, &Supplier::id),
        texte("shopId", "shop_id", &Supplier::shopId),
        texte("name", "name", &Supplier::name),
        texte("phone", "phone", &Supplier::phone),
        texteOptionnel("address", "address", &Supplier::address),
        texteOptionnel("notes", "notes", &Supplier::notes),
        instant("createdAt", "created_at", &Supplier::createdAt),
        drapeau("active", "active", &Supplier::active, true, Drapeau::nonNul),
        instantOptionnel("deactivatedAt", "deactivated_at", &Supplier::deactivatedAt),
    };
    return liste;
}

} // namespace

Supplier Supplier::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDuFournisseur());
}

Supplier Supplier::fromRow(const SqlRow& row)
{
    return champs_declares::depuisLigne(row, champsDuFournisseur());
}

SqlRow Supplier::toRow() const
{
    return champs_declares::versLigne(*this, champsDuFournisseur());
}
