#include "features/supplier/domain/supplier_invoice.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"
#include "features/supplier/domain/supplier_json.h"

using namespace champs;

namespace {

const QString paymentsKey = QStringLiteral("payments");

QVariant instantOuNul(const std::optional<QDateTime>& instant)
{
    return instant ? QVariant(localIsoText(*instant)) : QVariant();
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
    invoice.documentNumber = texteOptionnel(json, QStringLiteral("documentNumber"));
    invoice.shopId = texte(json, QStringLiteral("shopId"));
    invoice.supplierId = texte(json, QStringLiteral("supplierId"));
    invoice.orderId = texteOptionnel(json, QStringLiteral("orderId"));
    invoice.amount = nombre(json, QStringLiteral("amount"));
    invoice.currency = texte(json, QStringLiteral("currency"));
    invoice.amountPaid = nombre(json, QStringLiteral("amountPaid"));
    invoice.amountDue = nombre(json, QStringLiteral("amountDue"));
    if (!json.value(QStringLiteral("settled")).isBool())
        throw ArgumentError(QStringLiteral("Le champ « settled » est manquant."));
    invoice.settled = json.value(QStringLiteral("settled")).toBool();
    invoice.cancelled = drapeau(json, QStringLiteral("cancelled"), false);
    invoice.dueDate = instantOptionnel(json, QStringLiteral("dueDate")); // as written, no conversion
    if (const auto at = instantOptionnel(json, QStringLiteral("settledAt")))
        invoice.settledAt = at->toLocalTime();
    invoice.payments = supplier_json::liste<SupplierPayment>(json, paymentsKey, &SupplierPayment::fromJson);
    invoice.createdAt = instant(json, QStringLiteral("createdAt")).toLocalTime();
    return invoice;
}

SupplierInvoice SupplierInvoice::fromRow(const SqlRow& row)
{
    SupplierInvoice invoice;
    invoice.id = texteOptionnel(row, QStringLiteral("id"));
    invoice.clientInvoiceId = texte(row, QStringLiteral("client_invoice_id"));
    invoice.documentNumber = texteOptionnel(row, QStringLiteral("document_number"));
    invoice.shopId = texte(row, QStringLiteral("shop_id"));
    invoice.supplierId = texte(row, QStringLiteral("supplier_id"));
    invoice.orderId = texteOptionnel(row, QStringLiteral("order_id"));
    invoice.amount = nombre(row, QStringLiteral("amount"));
    invoice.currency = texte(row, QStringLiteral("currency"));
    invoice.amountPaid = nombreOu(row, QStringLiteral("amount_paid"), 0);
    invoice.amountDue = nombreOu(row, QStringLiteral("amount_due"), 0);
    invoice.settled = drapeauNonNul(row, QStringLiteral("settled"), false);
    invoice.cancelled = drapeauNonNul(row, QStringLiteral("cancelled"), false);
    invoice.dueDate = instantOptionnel(row, QStringLiteral("due_date"));
    invoice.settledAt = instantOptionnel(row, QStringLiteral("settled_at"));
    invoice.payments = supplier_json::liste<SupplierPayment>(
        supplier_json::enveloppe(row.value(QStringLiteral("payments_json")), paymentsKey), paymentsKey,
        &SupplierPayment::fromJson);
    invoice.createdAt = instant(row, QStringLiteral("created_at"));
    return invoice;
}

SqlRow SupplierInvoice::toRow() const
{
    return {
        { QStringLiteral("client_invoice_id"), clientInvoiceId },
        { QStringLiteral("id"), ouNul(id) },
        { QStringLiteral("document_number"), ouNul(documentNumber) },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("supplier_id"), supplierId },
        { QStringLiteral("order_id"), ouNul(orderId) },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("amount_paid"), amountPaid },
        { QStringLiteral("amount_due"), amountDue },
        { QStringLiteral("settled"), enDrapeau(settled) },
        { QStringLiteral("cancelled"), enDrapeau(cancelled) },
        // Kept as read: a bare day stays the local midnight it stood for.
        { QStringLiteral("due_date"), dueDate ? QVariant(dueDate->toString(Qt::ISODateWithMs)) : QVariant() },
        { QStringLiteral("settled_at"), instantOuNul(settledAt) },
        { QStringLiteral("payments_json"), supplier_json::texteDe(payments) },
        { QStringLiteral("created_at"), localIsoText(createdAt) },
    };
}
