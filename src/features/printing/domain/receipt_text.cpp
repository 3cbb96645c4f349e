/*
 * Writes one sale, or one held cart that is still unpaid, into a single string that grows from top
 * to bottom: heading, lines by category, totals, payments, credit, returns and closing words. Two
 * small lambdas carry the layout: one ends every line, the other writes amounts in the receipt's
 * own currency. The credit and return blocks bring their own blank line, so leaving one out leaves
 * no gap.
 */
#include "features/printing/domain/receipt_text.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"

QString formatReceiptText(const ReceiptData& r)
{
    QString out;
    const auto line = [&](const QString& text) { out += text + QLatin1Char('\n'); };
    const auto money = [&](double amount) { return formatMoneyForDocument(amount, r.currency); };
    const QString rule(30, QLatin1Char('-'));

    line(r.shopName);
    if (r.unpaidNote) {
        const std::optional<QString> label = r.trimmedNoteLabel();
        line(QStringLiteral("NOTE À PAYER") + (label ? QStringLiteral(" — ") + *label : QString()));
    }
    if (r.hasDocumentNumber())
        line(QStringLiteral("N° ") + *r.documentNumber);
    // Pointers to the optional fields are walked, so no text is copied; they print in this order
    // and an absent one adds no line.
    for (const std::optional<QString>* mention : { &r.registerNumber, &r.openingHours, &r.taxId })
        if (*mention)
            line(**mention);
    line(formatDateTime(r.instant));
    line(rule);

    const QList<CartLineGroup> groups = groupCartLinesByCategory(r.lines);
    for (const CartLineGroup& group : groups) {
        // With a single category there is nothing to tell apart, so its name is left out and the
        // items follow the rule directly.
        if (groups.size() >= 2)
            line(QStringLiteral(">> ") + group.first);
        for (const CartLine& item : group.second) {
            line(item.displayName() + QStringLiteral(" : ") + money(item.lineTotal()));
            // The line above already shows the line total. A quantity of 1 needs no more, while 3
            // or 0.5 gets the quantity and unit price that explain it.
            if (item.quantity != 1)
                line(QStringLiteral("   ") + formatQuantity(item.quantity) + QStringLiteral(" × ")
                    + money(item.effectiveUnitPrice()));
            if (!item.serialNumbers.isEmpty())
                line(QStringLiteral("   IMEI : ") + item.serialNumbers.join(QStringLiteral(", ")));
        }
    }
    line(rule);

    line(QStringLiteral("Sous-total : ") + money(r.subtotal));
    if (r.discountAmount > 0)
        line(discountLabel(r.discountType) + QStringLiteral(" : -") + money(r.discountAmount));
    // The sign is written apart from the absolute value so that it shows once: -500 gives a minus,
    // then the amount 500. Zero prints nothing, like an absent value.
    if (r.priceAdjustment && *r.priceAdjustment != 0)
        line(QStringLiteral("Ajustement de prix : ")
            + (*r.priceAdjustment > 0 ? QStringLiteral("+") : QStringLiteral("-"))
            + money(std::abs(*r.priceAdjustment)));
    line((r.unpaidNote ? QStringLiteral("Total à payer") : QStringLiteral("Total")) + QStringLiteral(" : ")
        + money(r.total));
    line(QString());
    if (r.unpaidNote)
        line(QStringLiteral("Non encaissée : ce document n’est pas un reçu."));

    for (const ReceiptPayment& payment : r.payments) {
        line(paymentMethodLabel(payment.method) + QStringLiteral(" : ") + money(payment.amount));
        if (payment.reference)
            line(QStringLiteral("   Référence : ") + *payment.reference);
    }
    if (r.cashReceived) {
        line(QStringLiteral("Reçu en espèces : ") + money(*r.cashReceived));
        // Change is told only under the cash received and only above zero, so an exact payment
        // ends with the cash line.
        if (r.changeGiven && *r.changeGiven > 0)
            line(QStringLiteral("Monnaie rendue : ") + money(*r.changeGiven));
    }

    const double credit = r.creditAmount();
    if (credit > 0) {
        line(QString());
        line(QStringLiteral("Vente à crédit"));
        if (r.customerName)
            line(QStringLiteral("Client : ") + *r.customerName);
        if (r.customerPhone)
            line(QStringLiteral("Téléphone : ") + formatPhoneForDisplay(*r.customerPhone));
        if (r.dueDate)
            line(QStringLiteral("Échéance : ") + formatDate(*r.dueDate));
        line(QStringLiteral("Reste dû : ") + money(credit));
    }

    if (!r.returns.isEmpty()) {
        line(QString());
        line(rule);
        line(QStringLiteral("ARTICLES RAPPORTÉS"));
        for (const ReceiptReturnLine& ret : r.returns) {
            line(formatDate(ret.instant) + QStringLiteral(" · ") + ret.label + QStringLiteral(" : ")
                + money(ret.amount));
            for (const ReceiptReturnedItem& item : ret.items)
                line(QStringLiteral("   ") + formatQuantity(item.quantity) + QStringLiteral(" x ") + item.name
                    + (item.damaged ? QStringLiteral(" (abîmé)") : QString()));
        }
        // The net total belongs to the returns block: without a return it is not printed, even
        // when it is set.
        if (r.netTotal)
            line(QStringLiteral("Net encaissé : ") + money(*r.netTotal));
    }

    line(QString());
    line(r.footerOrThanks());
    return out;
}
