/*
 * Lays out a sale as a narrow PDF ticket. The receipt is read once from top to bottom, and each
 * part is appended as a block to a Ticket, so the order of the calls is the order on paper. Only
 * at the end is the list turned into one column, placed on a roll page and rendered to bytes. The
 * local helpers keep the fonts, margins and left-right rows alike over the whole ticket.
 */
#include "features/printing/domain/ticket_pdf.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "platform/errors/app_errors.h"

#include <cmath>

namespace {

const QColor grey(0x42, 0x42, 0x42);

struct Styles
{
    pdf::TextStyle title, strong, normal, category, small;
};

// The initializer is positional: its five entries must stay in the order title, strong, normal,
// category, small of the struct. Swapping two of them still compiles and silently gives the wrong
// font to a part of the ticket.
Styles stylesOf(const PolicesDocument& fonts)
{
    return { { fonts.bold, 12, Qt::black }, { fonts.semibold, 9, Qt::black }, { fonts.regular, 9, Qt::black },
        { fonts.semibold, 8, grey }, { fonts.regular, 7.5, grey } };
}

// Gathers the blocks of one ticket in call order. The styles are public because the formatter
// picks from them directly, while the list can only be appended to, so a block once added keeps
// its place.
class Ticket
{
public:
    explicit Ticket(const PolicesDocument& fonts) : s(stylesOf(fonts)) { }

    void add(pdf::BlockPtr block) { m_items.append(std::move(block)); }
    void space(qreal height) { add(pdf::gap(height)); }
    void centred(const QString& text, const pdf::TextStyle& style)
    {
        add(pdf::text(text, style, { pdf::Align::Center }));
    }
    void smallText(const QString& text) { add(pdf::text(text, s.small)); }
    // The label is the flexible cell and takes the width that the amount leaves. With an empty
    // right text the second cell is not created at all, so the label has the whole row.
    void ligne(const QString& left, const QString& right, bool fort = false)
    {
        const pdf::TextStyle& style = fort ? s.strong : s.normal;
        QList<pdf::BlockPtr> cells { pdf::flex(pdf::text(left, style)) };
        if (!right.isEmpty())
            cells.append(pdf::text(right, style));
        add(pdf::box(pdf::row(cells, { 4, pdf::Cross::Start }), pdf::BoxStyle { QMarginsF(0, 1, 0, 1) }));
    }
    void filet()
    {
        add(pdf::box(pdf::rule(0.7, QColor(0x75, 0x75, 0x75), 3, 3), pdf::BoxStyle { QMarginsF(0, 4, 0, 4) }));
    }
    pdf::BlockPtr body() const { return pdf::column(m_items); }

    Styles s;

private:
    QList<pdf::BlockPtr> m_items;
};

int nombreArticles(const QList<CartLine>& lines)
{
    double total = 0;
    for (const CartLine& line : lines)
        total += line.quantity;
    return int(arrondiEntier(total));
}

} // namespace

QByteArray formatTicketPdf(const ReceiptData& r, const PolicesDocument& fonts, const std::optional<QByteArray>& logo)
{
    Ticket t(fonts);
    const auto money = [&](double amount) { return formatMoneyForDocument(amount, r.currency); };

    // The gap goes with the logo, so that a ticket without one begins at the shop name with no
    // empty band.
    if (logo) {
        t.add(pdf::image(*logo, std::nullopt, 40));
        t.space(6);
    }
    t.centred(r.shopName, t.s.title);
    // A field that is present but empty is skipped too, so it does not leave an empty centred line
    // in the heading.
    for (const std::optional<QString>* mention : { &r.registerNumber, &r.openingHours, &r.taxId })
        if (*mention && !(*mention)->isEmpty())
            t.centred(**mention, t.s.small);
    t.space(4);
    t.centred(formatDateTime(r.instant), t.s.small);
    if (r.hasDocumentNumber()) {
        t.space(4);
        t.centred(QStringLiteral("N° ") + *r.documentNumber, t.s.normal);
        t.space(3);
        // A barcode is not text and has no text alignment, so the box around it does the centring.
        pdf::BoxStyle centred;
        centred.alignX = pdf::Align::Center;
        // An exception from building the barcode or its box comes before the append, so the block
        // list holds nothing half made and the layout goes on with the next part.
        try {
            t.add(pdf::box(pdf::barcode(pdf::Symbology::Code128, *r.documentNumber, 150, 28), centred));
        } catch (const ArgumentError&) {
            // A number that Code 128 cannot hold is shown by its text line alone: the ticket is still made.
        }
    }
    t.filet();

    const QList<CartLineGroup> groups = groupCartLinesByCategory(r.lines);
    for (const CartLineGroup& group : groups) {
        if (groups.size() >= 2) {
            t.space(3);
            t.add(pdf::text(QStringLiteral(">> ") + group.first, t.s.category));
            t.space(1);
        }
        for (const CartLine& line : group.second) {
            t.ligne(line.displayName(), money(line.lineTotal()));
            if (line.quantity != 1)
                t.smallText(QStringLiteral("   ") + formatQuantity(line.quantity) + QStringLiteral(" × ")
                    + money(line.effectiveUnitPrice()));
            if (!line.serialNumbers.isEmpty())
                t.smallText(QStringLiteral("   IMEI : ") + line.serialNumbers.join(QStringLiteral(", ")));
        }
    }
    t.filet();

    // The rounded count is kept because it serves twice, for the figure and for the plural mark:
    // both must speak of the same number.
    const int articles = nombreArticles(r.lines);
    t.ligne(
        QStringLiteral("Total ") + QString::number(articles) + QStringLiteral(" article") + marqueDuPluriel(articles),
        QString());
    t.ligne(QStringLiteral("Sous-total"), money(r.subtotal));
    if (r.discountAmount > 0)
        t.ligne(discountLabel(r.discountType), QStringLiteral("-") + money(r.discountAmount));
    if (r.priceAdjustment && *r.priceAdjustment != 0)
        t.ligne(QStringLiteral("Ajustement de prix"),
            (*r.priceAdjustment > 0 ? QStringLiteral("+") : QStringLiteral("-")) + money(std::abs(*r.priceAdjustment)));
    t.space(2);
    t.ligne(QStringLiteral("TOTAL"), money(r.total), true);
    t.space(6);

    for (const ReceiptPayment& payment : r.payments) {
        t.ligne(paymentMethodLabel(payment.method), money(payment.amount));
        if (payment.reference && !payment.reference->isEmpty())
            t.smallText(QStringLiteral("  réf. ") + *payment.reference);
    }
    if (r.cashReceived)
        t.ligne(QStringLiteral("Reçu en espèces"), money(*r.cashReceived));
    // The change is tested on its own, apart from the cash received, and a zero that is present is
    // printed.
    if (r.changeGiven)
        t.ligne(QStringLiteral("Monnaie rendue"), money(*r.changeGiven));

    // The phone and the due date are nested here: they print only under a customer name that is
    // not empty.
    if (r.customerName && !r.customerName->isEmpty()) {
        t.space(4);
        t.add(pdf::text(QStringLiteral("Client : ") + *r.customerName, t.s.normal));
        if (r.customerPhone && !r.customerPhone->isEmpty())
            t.smallText(*r.customerPhone);
        if (r.dueDate)
            t.add(pdf::text(QStringLiteral("À régler avant le ") + formatDate(*r.dueDate), t.s.normal));
    }

    if (!r.returns.isEmpty()) {
        t.filet();
        t.add(pdf::text(QStringLiteral("RETOURS"), t.s.category));
        for (const ReceiptReturnLine& ret : r.returns) {
            t.ligne(ret.label + QStringLiteral(" le ") + formatDate(ret.instant), money(ret.amount));
            for (const ReceiptReturnedItem& item : ret.items)
                t.smallText(QStringLiteral("   ") + formatQuantity(item.quantity) + QStringLiteral(" × ") + item.name
                    + (item.damaged ? QStringLiteral(" (abîmé)") : QString()));
        }
        if (r.netTotal)
            t.ligne(QStringLiteral("Net encaissé"), money(*r.netTotal), true);
    }
    t.filet();
    // Only an absent message gets the thanks: an empty one prints an empty line.
    t.centred(r.footerMessage ? *r.footerMessage : QStringLiteral("Merci de votre visite et à bientôt"), t.s.small);

    // This number only names the document, so an absent or blank one is allowed: " 42 " gives the
    // title "Ticket 42", and blanks alone give "Ticket".
    const QString number = r.documentNumber ? r.documentNumber->trimmed() : QString();
    pdf::PdfDocument document(
        number.isEmpty() ? QStringLiteral("Ticket") : QStringLiteral("Ticket ") + number, r.shopName);
    // The whole body goes in as one section, so it must be complete here: a block added to the
    // ticket after this call would not be in the document.
    document.add({ pdf::PageFormat::roll(80, QMarginsF(6, 10, 6, 10)), t.body() });
    return document.render();
}
