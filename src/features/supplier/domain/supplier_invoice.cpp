#include "features/supplier/domain/supplier_invoice.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

using namespace champs;

namespace {

// Read and written alike from the server and the local table. The identifiers, and the amounts and flag
// the server always sends but an old row may lack, have rules of their own.
const QList<champs_declares::Champ<SupplierInvoice>>& champsDeLaFacture()
{
    using namespace champs_declares;
    static const QList<Champ<SupplierInvoice>> liste {
        texteOptionnel("documentNumber", "document_number", &SupplierInvoice::documentNumber),
        texte("shopId", "shop_id", &SupplierInvoice::shopId),
        texte("supplierId", "supplier_id", &SupplierInvoice::supplierId),
        texteOptionnel("orderId", "order_id", &SupplierInvoice::orderId),
        nombre("amount", "amount", &SupplierInvoice::amount),
        texte("currency", "currency", &SupplierInvoice::currency),
        drapeau("cancelled", "cancelled", &SupplierInvoice::cancelled, false, Drapeau::nonNul),
        instantTelQuel("dueDate", "due_date", &SupplierInvoice::dueDate),
        instantOptionnel("settledAt", "settled_at", &SupplierInvoice::settledAt),
        champs_declares::liste("payments", "payments_json", &SupplierInvoice::payments, &SupplierPayment::fromJson),
        instant("createdAt", "created_at", &SupplierInvoice::createdAt),
    };
    return liste;
}

} // namespace

SupplierPayment SupplierPayment::fromJson(const QJsonObject& json)
{
    SupplierPayment payment;
    payment.method = texte(json, QStringLiteral("method"));
    payment.amount = nombre(json, QStringLiteral("amount"));
    payment.currency = texte(json, QStringLiteral("currency"));
    payment.recordedAt = instant(json, QStringLiteral("recordedAt")).toLocalTime();
    return payment;
}

QJsonObject SupplierPayment::toJson() const
{
    return {
        { QStringLiteral("method"), method },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("recordedAt"), localIsoText(recordedAt) },
    };
}

SupplierInvoice SupplierInvoice::copyWith(const Changes& changes) const
{
    SupplierInvoice copy = *this;
    copy.amountPaid = changes.amountPaid.value_or(amountPaid);
    copy.amountDue = changes.amountDue.value_or(amountDue);
    copy.settled = changes.settled.value_or(settled);
    copy.cancelled = changes.cancelled.value_or(cancelled);
    if (changes.payments)
        copy.payments = *changes.payments;
    return copy;
}

SupplierInvoice SupplierInvoice::fromJson(const QJsonObject& json)
{
    SupplierInvoice invoice;
    invoice.id = texte(json, QStringLiteral("id"));
    invoice.clientInvoiceId = texteOu(json, QStringLiteral("clientInvoiceId"), *invoice.id);
    invoice.amountPaid = nombre(json, QStringLiteral("amountPaid"));
    invoice.amountDue = nombre(json, QStringLiteral("amountDue"));
    if (!json.value(QStringLiteral("settled")).isBool())
        manquant(QStringLiteral("settled"));
    invoice.settled = json.value(QStringLiteral("settled")).toBool();
    return champs_declares::depuisJson(json, champsDeLaFacture(), std::move(invoice));
}

SupplierInvoice SupplierInvoice::fromRow(const SqlRow& row)
{
    SupplierInvoice invoice;
    invoice.id = texteOptionnel(row, QStringLiteral("id"));
    invoice.clientInvoiceId = texte(row, QStringLiteral("client_invoice_id"));
    invoice.amountPaid = nombreOu(row, QStringLiteral("amount_paid"), 0);
    invoice.amountDue = nombreOu(row, QStringLiteral("amount_due"), 0);
    invoice.settled = drapeauNonNul(row, QStringLiteral("settled"), false);
    return champs_declares::depuisLigne(row, champsDeLaFacture(), std::move(invoice));
}

SqlRow SupplierInvoice::toRow() const
{
    SqlRow row = champs_declares::versLigne(*this, champsDeLaFacture());
    row.insert(QStringLiteral("client_invoice_id"), clientInvoiceId);
    row.insert(QStringLiteral("id"), ouNul(id));
    row.insert(QStringLiteral("amount_paid"), amountPaid);
    row.insert(QStringLiteral("amount_due"), amountDue);
    row.insert(QStringLiteral("settled"), enDrapeau(settled));
    return row;
}
