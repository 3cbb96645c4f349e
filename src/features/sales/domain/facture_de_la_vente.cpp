/*
 * Turns a recorded sale into the data of its invoice, and gives the wording for sold products and
 * return outcomes. The amounts are copied as the sale holds them and nothing is recomputed, so the
 * invoice agrees with the record.
 */
#include "features/sales/domain/facture_de_la_vente.h"

#include "features/sales/domain/payment_method_labels.h"

FactureVente factureDeLaVente(const Sale& sale)
{
    FactureVente invoice;
    invoice.documentNumber = sale.documentNumber;
    invoice.customerId = sale.customerId;
    invoice.customerName = sale.customerName;
    invoice.customerPhone = sale.customerPhone;
    invoice.createdByUserEmail = sale.createdByUserEmail;
    invoice.createdAt = sale.createdAt;
    invoice.dueDate = sale.dueDate;
    invoice.currency = sale.currency;
    invoice.subtotal = sale.subtotal;
    invoice.discountType = sale.discountType;
    invoice.discountValue = sale.discountValue;
    invoice.discountAmount = sale.discountAmount;
    invoice.totalAmount = sale.totalAmount;
    invoice.netTotalAmount = sale.netTotalAmount;
    invoice.amountDue = sale.amountDue;
    invoice.cancelled = sale.cancelled;
    for (const SalePayment& payment : sale.payments)
        invoice.payments.append(
            { payment.method, paymentMethodLabel(payment.method), payment.amount, payment.reference });
    // Names go over as the sale line has them, even when missing; the fallback is made in
    // `nomDuProduitVendu`.
    for (const SaleLineItem& item : sale.items)
        invoice.items.append({ item.productId, item.variantId, item.productName, item.variantLabel, item.serialNumbers,
            item.quantity, item.unitPrice });
    return invoice;
}

QString nomDuProduitVendu(const SaleLineItem& line, const QHash<QString, QString>& catalogueNames)
{
    // An empty name counts as missing. The line's own name comes first, so a later rename in the
    // catalogue does not change it.
    if (line.productName && !line.productName->isEmpty())
        return *line.productName;
    return catalogueNames.value(line.productId, QStringLiteral("Produit supprimé"));
}

QString libelleDIssue(ReturnOutcome outcome)
{
    switch (outcome) {
    case ReturnOutcome::credit:
        return QStringLiteral("Porté en avoir");
    case ReturnOutcome::exchange:
        return QStringLiteral("Échange");
    case ReturnOutcome::refund:
        // Leaves the switch for the final return, which also gives a value outside the enumerators
        // a text.
        break;
    }
    return QStringLiteral("Remboursé");
}
