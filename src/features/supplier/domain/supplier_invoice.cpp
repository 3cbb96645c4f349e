/*
 * Converts supplier invoices and their payments between the server's JSON, the local table and the
 * C++ records. One shared table of fields drives the reading of JSON, the reading of a row and the
 * writing of a row, so the three cannot drift apart. The payments are nested in the invoice and
 * are read one by one by SupplierPayment::fromJson. copyWith makes a changed copy and leaves the
 * original as it was.
 */
#include "features/supplier/domain/supplier_invoice.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/champs_json.h"

namespace {

// Read and written alike from the server and the local table. The server always sends the identifiers, the
// amounts paid and due and the settled flag; an old row may lack them.
const QList<champs_declares::Champ<SupplierInvoice>>& champsDeLaFacture()
{
    using namespace champs_declares;
    using R = SupplierInvoice;
    // Each entry ties a JSON key and a column to a member; a member without an entry here would be
    // neither read nor saved. The variable hides the helper also called liste inside its own
    // initializer, which is why the payments entry spells out champs_declares::liste.
    static const QList<Champ<R>> liste {
        serverId(&R::id),
        deviceId("clientInvoiceId", "client_invoice_id", &R::clientInvoiceId, &R::id),
        requiredInJson("amountPaid", nombreOu("amountPaid", "amount_paid", &R::amountPaid, 0)),
        requiredInJson("amountDue", nombreOu("amountDue", "amount_due", &R::amountDue, 0)),
        requiredInJson("settled", drapeau("settled", "settled", &R::settled, false, Drapeau::nonNul)),
        texteOptionnel("documentNumber", "document_number", &R::documentNumber),
        texte("shopId", "shop_id", &R::shopId),
        texte("supplierId", "supplier_id", &R::supplierId),
        texteOptionnel("orderId", "order_id", &R::orderId),
        nombre("amount", "amount", &R::amount),
        texte("currency", "currency", &R::currency),
        drapeau("cancelled", "cancelled", &R::cancelled, false, Drapeau::nonNul),
        instantTelQuel("dueDate", "due_date", &R::dueDate),
        instantOptionnel("settledAt", "settled_at", &R::settledAt),
        champs_declares::liste("payments", "payments_json", &R::payments, &SupplierPayment::fromJson),
        instant("createdAt", "created_at", &R::createdAt),
    };
    return liste;
}

} // namespace

SupplierPayment SupplierPayment::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SupplierPayment;
    static const QList<Champ<R>> champs { requis("method", &R::method), requis("amount", &R::amount),
        requis("currency", &R::currency), enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt) };
    return lire(json, champs);
}

// Writes the same four keys that fromJson requires; a key renamed on one side only would make
// stored payments unreadable.
QJsonObject SupplierPayment::toJson() const
{
    return {
        { QStringLiteral("method"), method },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("recordedAt"), localIsoText(recordedAt) },
    };
}

// Nothing is recomputed: with 100 due, giving only amountPaid = 40 leaves amountDue at 100 and
// settled unchanged, so the caller passes every figure that moves together.
SupplierInvoice SupplierInvoice::copyWith(const Changes& changes) const
{
    SupplierInvoice copy = *this;
    copy.amountPaid = changes.amountPaid.value_or(amountPaid);
    copy.amountDue = changes.amountDue.value_or(amountDue);
    copy.settled = changes.settled.value_or(settled);
    copy.cancelled = changes.cancelled.value_or(cancelled);
    // A given but empty list clears the payments; only an absent one keeps them.
    if (changes.payments)
        copy.payments = *changes.payments;
    return copy;
}

SupplierInvoice SupplierInvoice::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLaFacture());
}

SupplierInvoice SupplierInvoice::fromRow(const SqlRow& row)
{
    return champs_declares::depuisLigne(row, champsDeLaFacture());
}

SqlRow SupplierInvoice::toRow() const
{
    return champs_declares::versLigne(*this, champsDeLaFacture());
}
