#include "features/supplier/domain/supplier.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

using namespace champs;

namespace {

// Read and written alike from the server and the local table; the identifiers have rules of their own.
const QList<champs_declares::Champ<Supplier>>& champsDuFournisseur()
{
    using namespace champs_declares;
    static const QList<Champ<Supplier>> liste {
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
    Supplier supplier;
    supplier.id = texte(json, QStringLiteral("id"));
    supplier.clientSupplierId = texteOu(json, QStringLiteral("clientSupplierId"), *supplier.id);
    return champs_declares::depuisJson(json, champsDuFournisseur(), std::move(supplier));
}

Supplier Supplier::fromRow(const SqlRow& row)
{
    Supplier supplier;
    supplier.id = texteOptionnel(row, QStringLiteral("id"));
    supplier.clientSupplierId = texte(row, QStringLiteral("client_supplier_id"));
    return champs_declares::depuisLigne(row, champsDuFournisseur(), std::move(supplier));
}

SqlRow Supplier::toRow() const
{
    SqlRow row = champs_declares::versLigne(*this, champsDuFournisseur());
    row.insert(QStringLiteral("client_supplier_id"), clientSupplierId);
    row.insert(QStringLiteral("id"), ouNul(id));
    return row;
}
