/*
 * Lays out the sale receipt and a short test ticket as rows given to one TicketWriter, whose
 * finish() hands back the bytes. The receipt runs from the shop heading through the cart lines,
 * totals, payments, credit and returns to the footer, and the order of the calls is the order on
 * paper. Optional values leave no row when absent, so the length varies with the sale. Amounts
 * come from ReceiptData and its lines; nothing is added up here.
 */
#include "features/printing/domain/receipt_escpos.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/printing/escpos_text.h"
#include "features/printing/domain/ticket_writer.h"
#include "platform/errors/app_errors.h"

namespace {

using Align = EscPosGenerator::Align;
using Writer = TicketWriter;

} // namespace

QByteArray formatReceiptEscPos(const ReceiptData& r, bool accents, PaperSize paper)
{
    Writer w(paper, accents);
    // Formats each amount in the receipt's own currency. It captures by reference, so it must not
    // outlive this call.
    const auto money = [&](double amount) { return formatMoneyForDocument(amount, r.currency); };

    w.centred(r.shopName, true);
    // An unpaid note is marked three times: this heading, the wording of the total and the
    // sentence below it. Keep them together, or the paper could pass for a receipt.
    if (r.unpaidNote) {
        const std::optional<QString> label = r.trimmedNoteLabel();
        w.centred(QStringLiteral("NOTE À PAYER") + (label ? QStringLiteral(" - ") + *label : QString()), true);
    }
    if (r.hasDocumentNumber()) {
        w.barcode(*r.documentNumber);
        w.centred(*r.documentNumber);
    }
    // Loops over pointers to avoid copying the texts; the order in the list is the order on the
    // ticket.
    for (const std::optional<QString>* mention : { &r.registerNumber, &r.openingHours, &r.taxId })
        if (*mention)
            w.centred(**mention);
    w.centred(formatDateTime(r.instant));
    w.rule();

    const QList<CartLineGroup> groups = groupCartLinesByCategory(r.lines);
    for (const CartLineGroup& group : groups) {
        // A category heading is printed from two groups up; with a single group it would separate
        // nothing.
        if (groups.size() >= 2)
            w.row(QStringLiteral(">> ") + group.first, Align::left, true);
        for (const CartLine& line : group.second) {
            w.row(line.displayName() + QStringLiteral(" : ") + money(line.lineTotal()));
            // A quantity of 1 gets no detail row, but 0.5 or 3 does: the quantity, then the unit
            // price.
            if (line.quantity != 1)
                w.row(QStringLiteral("   ") + formatQuantity(line.quantity) + QStringLiteral(" x ")
                    + money(line.effectiveUnitPrice()));
            if (!line.serialNumbers.isEmpty())
                w.row(QStringLiteral("   IMEI: ") + line.serialNumbers.join(QStringLiteral(", ")));
        }
    }
    w.rule();

    w.row(QStringLiteral("Sous-total: ") + money(r.subtotal));
    if (r.discountAmount > 0)
        w.row(discountLabel(r.discountType) + QStringLiteral(": -") + money(r.discountAmount));
    // The sign is written by hand and the amount made positive, so -200 prints as "-" followed by
    // the format of 200, never with two signs. An adjustment of zero is left out.
    if (r.priceAdjustment && *r.priceAdjustment != 0)
        w.row(QStringLiteral("Ajustement de prix: ")
            + (*r.priceAdjustment > 0 ? QStringLiteral("+") : QStringLiteral("-"))
            + money(std::abs(*r.priceAdjustment)));
    w.row((r.unpaidNote ? QStringLiteral("Total a payer") : QStringLiteral("Total")) + QStringLiteral(": ")
            + money(r.total),
        Align::left, true);
    w.feed();
    if (r.unpaidNote)
        w.centred(QStringLiteral("Non encaissée : ce document n’est pas un reçu."));

    for (const ReceiptPayment& payment : r.payments) {
        w.row(paymentMethodLabel(payment.method) + QStringLiteral(": ") + money(payment.amount));
        if (payment.reference)
            w.row(QStringLiteral("  Reference: ") + *payment.reference);
    }
    // Change is printed just below the cash received and not without it; a change of zero gives no
    // row.
    if (r.cashReceived) {
        w.row(QStringLiteral("Recu en especes: ") + money(*r.cashReceived));
        if (r.changeGiven && *r.changeGiven > 0)
            w.row(QStringLiteral("Monnaie rendue: ") + money(*r.changeGiven));
    }

    const double credit = r.creditAmount();
    // The customer's name, telephone and due date appear only while something is still owed, so a
    // fully paid sale does not show them even when they are known.
    if (credit > 0) {
        w.feed();
        w.row(QStringLiteral("Vente a credit"), Align::left, true);
        if (r.customerName)
            w.row(QStringLiteral("Client: ") + *r.customerName);
        if (r.customerPhone)
            w.row(QStringLiteral("Telephone: ") + formatPhoneForDisplay(*r.customerPhone));
        if (r.dueDate)
            w.row(QStringLiteral("Echeance: ") + formatDate(*r.dueDate));
        w.row(QStringLiteral("Reste du: ") + money(credit));
    }

    // Goods brought back are listed after the original totals, which stay as they were at the
    // sale.
    if (!r.returns.isEmpty()) {
        w.rule();
        w.row(QStringLiteral("ARTICLES RAPPORTES"), Align::left, true);
        for (const ReceiptReturnLine& ret : r.returns) {
            w.row(formatDate(ret.instant) + QLatin1Char(' ') + ret.label + QStringLiteral(": ") + money(ret.amount));
            for (const ReceiptReturnedItem& item : ret.items)
                w.row(QStringLiteral("  ") + formatQuantity(item.quantity) + QStringLiteral(" x ") + item.name
                    + (item.damaged ? QStringLiteral(" (abime)") : QString()));
        }
        // Sits inside the returns block: a net total on a receipt without returns is not printed.
        if (r.netTotal)
            w.row(QStringLiteral("Net encaisse: ") + money(*r.netTotal), Align::left, true);
    }

    w.feed();
    w.centred(r.footerOrThanks());
    return w.finish();
}

// Takes the same writer, paper and accents setting as a real receipt, so what the seller sees here
// is how receipts will come out.
QByteArray formatTestTicketEscPos(bool accents, PaperSize paper)
{
    Writer w(paper, accents);
    w.centred(QStringLiteral("TICKET D'ESSAI"), true);
    w.centred(QStringLiteral("Papier ") + (paper == PaperSize::mm58 ? QStringLiteral("58") : QStringLiteral("80"))
        + QStringLiteral(" mm"));
    w.rule();
    // With accents on, the sample shows accented letters and signs to check by eye. The
    // instructions below are spelled without accents, so they stay readable even if the printer
    // gets those letters wrong.
    if (accents) {
        w.row(QStringLiteral("Accents : ACTIVES"));
        w.row(QStringLiteral("é è ê à â ç ù û ô î ï"));
        w.row(QStringLiteral("É È À Ç Ô Î  « » € °"));
        w.row(QStringLiteral("Café crème, déjà livré"));
        w.feed();
        w.row(QStringLiteral("Si ces lettres sont bien lues,"));
        w.row(QStringLiteral("gardez les accents actives."));
        w.row(QStringLiteral("Sinon, desactivez-les."));
    } else {
        // The sample is already typed without accents, to show how plain text looks with the
        // setting off.
        w.row(QStringLiteral("Accents : desactives"));
        w.row(QStringLiteral("Les accents sont retires :"));
        w.row(QStringLiteral("Cafe creme, deja livre"));
    }
    w.feed();
    return w.finish();
}
