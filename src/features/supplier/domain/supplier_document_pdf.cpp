/*
 * Lays out a supplier's purchase order or invoice as a PDF. Both public functions follow the same
 * path: they build a Document from the shop, supplier, fonts and billing identity, collect blocks
 * from top to bottom in `parts`, then pass them as one column to rendre(), which adds the footer
 * and produces the bytes. Document makes the blocks common to both papers, and the free functions
 * make those specific to an order or an invoice, reading its styles and fonts. The block helpers
 * only describe the layout, so the order in which they are appended is the order on the page.
 */
#include "features/supplier/domain/supplier_document_pdf.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "features/invoice/domain/blocs_de_document.h"
#include "features/supplier/domain/supplier_labels.h"
#include "platform/errors/app_errors.h"

#include <algorithm>

using namespace pdf;

namespace {

using namespace teintes_document;
const QColor& accent = vertFonce;
const QColor& ink = encre;
const QColor& grey = gris;
const QColor& light = papier;
const QColor& ruleGrey = filet;
const QColor& stampGreen = vert;
const QColor& stampRed = rouge;
const QColor stampAmber(0xB7, 0x79, 0x1F);
const QColor& tint = menthe;

struct Styles
{
    // stylesOf() fills these by position, so a style added or moved here must be added or moved
    // there as well. Two swapped text styles would still compile and simply print wrongly.
    TextStyle title, shopName, label, body, bodyStrong, small, tiny, tableHead, total, bandLabel;
    QFont bold, semibold;
};

Styles stylesOf(const PolicesDocument& f)
{
    // The three white styles, tableHead, total and bandLabel, are for text on a filled ground: the
    // table header and the coloured bands. On the white page they would be invisible.
    return { { f.bold, 22, accent, 2.5 }, { f.bold, 16, ink }, { f.semibold, 7.5, grey, 1.2 }, { f.regular, 9.5, ink },
        { f.semibold, 9.5, ink }, { f.regular, 8.5, grey }, { f.regular, 7.5, grey }, { f.semibold, 8, Qt::white, 0.6 },
        { f.bold, 13, Qt::white }, { f.bold, 10, Qt::white, 1 }, f.bold, f.semibold };
}

// Absent, empty and blank text all become nullopt, so callers have one test for "nothing to
// print"; other text comes back trimmed, "  A12 " as "A12".
std::optional<QString> nonVide(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// The amount without currency, to the cent when it has cents.
QString montant(double amount)
{
    return formatAmountExact(amount);
}

// The amount in words with its unit, without the final full stop.
QString enLettres(const QString& currency, double amount)
{
    QString words = montantEnLettres(amount, currency);
    // Drops the last character whatever it is, which relies on the words ending in a single full
    // stop. Both callers put the stop back at the end of their own sentence.
    words.chop(1);
    return words;
}

// `right` aligns the header alone. The cells are built apart by cellule(), with their own flag, so
// both must be given the same side for a column to line up.
struct Column
{
    QString header;
    bool right = false;
    TableColumn width;
};

// Keeps its own copies of what it is given, so it can itself be copied into the footer callback
// and outlive the function that built it.
class Document
{
public:
    Document(
        const IdentiteFacturation& identite, const PolicesDocument& fonts, const Shop& shop, const Supplier& supplier)
        : id(identite), f(fonts), shop(shop), supplier(supplier), s(stylesOf(fonts))
    {
    }

    // The logo and its gap are added together or not at all, so a shop without a logo starts at
    // the left margin. The shop's column is the flexible one, which pushes the title and number to
    // the right.
    BlockPtr entete(const QString& title, const std::optional<QString>& documentNumber) const
    {
        QList<BlockPtr> cells;
        if (id.logo)
            cells << image(*id.logo, 58, 58) << hgap(12);
        QList<BlockPtr> shopLines { text(shop.name, s.shopName) };
        for (const std::optional<QString>& line : { shop.registerNumber, shop.openingHours })
            if (const auto present = nonVide(line))
                shopLines << text(*present, s.small);
        // Trimmed once and used for both the printed number and the barcode, so the two carry the
        // same text. A document without a number says it will get one at synchronisation, and has
        // no barcode.
        const std::optional<QString> number = nonVide(documentNumber);
        QList<BlockPtr> right { text(title, s.title, { Align::End }),
            text(number ? QString(QStringLiteral("N° ") + *number)
                        : QStringLiteral("Numéro attribué à la synchronisation"),
                s.bodyStrong, { Align::End }) };
        if (number) {
            // A number the symbology cannot carry costs the barcode, never the document.
            try {
                // The gap is appended before barcode() runs, so a refused number leaves just that
                // small space behind. Errors other than ArgumentError still reach the caller.
                right << gap(4) << barcode(Symbology::Code128, *number, 130, 26, ink);
            } catch (const ArgumentError&) {
            }
        }
        cells << flex(column(shopLines, { 2 })) << hgap(16) << column(right, { 2, Cross::End });
        return row(cells, { 0, Cross::Start });
    }

    BlockPtr fournisseur() const
    {
        QList<BlockPtr> lines { text(QStringLiteral("FOURNISSEUR"), s.label), gap(3),
            text(supplier.name, { s.bold, 12, ink }), text(formatPhoneForDisplay(supplier.phone), s.body) };
        if (const auto address = nonVide(supplier.address))
            lines << text(*supplier.address, s.body);
        BoxStyle panel;
        panel.background = light;
        panel.left = { 3, accent };
        panel.padding = QMarginsF(12, 12, 12, 12);
        return box(column(lines), panel);
    }

    BlockPtr details(const QList<QPair<QString, QString>>& pairs) const
    {
        QList<BlockPtr> lines { text(QStringLiteral("DÉTAILS"), s.label), gap(2) };
        // The fixed label width makes the values start at the same place from one row to the next,
        // whatever the length of the label.
        for (const auto& [label, value] : pairs)
            lines << row({ box(text(label, s.small), BoxStyle { .width = 86 }), flex(text(value, s.bodyStrong)) });
        return column(lines, { 3 });
    }

    BlockPtr parties(const QList<QPair<QString, QString>>& pairs) const
    {
        return row({ flex(fournisseur()), hgap(18), flex(details(pairs)) });
    }

    // The n-th cell of a row falls under the n-th column, so a row must hold as many cells as
    // there are columns, with an empty cell where there is nothing to show.
    BlockPtr tableau(const QList<Column>& columns, const QList<QList<BlockPtr>>& cells) const
    {
        TableRow header { {}, accent };
        TableOptions options;
        for (const Column& c : columns) {
            header.cells << text(c.header, s.tableHead, { c.right ? Align::End : Align::Start });
            options.columns << c.width;
        }
        QList<TableRow> rows;
        // Stripes by index: rows 0, 2 and 4 are white, rows 1 and 3 take the light tint.
        for (qsizetype i = 0; i < cells.size(); ++i)
            rows.append({ cells[i], i % 2 == 0 ? QColor(Qt::white) : light, {}, { 0.6, ruleGrey } });
        options.cellPadding = QMarginsF(6, 7, 6, 7);
        options.repeatHeader = false;
        return table(options, header, rows);
    }

    BlockPtr cellule(const QString& value, const TextStyle& style, bool right) const
    {
        return text(value, style, { right ? Align::End : Align::Start });
    }

    BlockPtr ligneLibelleValeur(const QString& label, const QString& value) const
    {
        return box(row({ flex(text(label, s.small)), text(value, s.body, { Align::End }) }),
            BoxStyle { .padding = QMarginsF(0, 3, 0, 3) });
    }

    // Label and value are written in white, so `colour` has to be dark enough to read them on.
    BlockPtr bande(const QString& label, const QString& value, const QColor& colour) const
    {
        BoxStyle band;
        band.background = colour;
        band.padding = QMarginsF(10, 8, 10, 8);
        return box(
            row({ flex(text(label, s.bandLabel)), text(value, s.total, { Align::End }) }, { 0, Cross::Center }), band);
    }

    BlockPtr signatures(const QString& title, const QString& caption, const QDateTime& date) const
    {
        return signaturesDeDocument(f, id, shop, title, caption, date);
    }

    // Called back once the page count is known, since it prints "Page 1 / 3". Without legal
    // mentions an empty flexible block takes their place and keeps the page number on the right.
    BlockPtr pied(int page, int pageCount) const
    {
        const QString mentions = mentionsLegales(id, shop);
        return column({ rule(0.6, ruleGrey), gap(4),
            row({ flex(mentions.isEmpty() ? gap(0) : text(mentions, s.tiny)),
                column({ text(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" / ")
                                 + QString::number(pageCount),
                             s.tiny, { Align::End }),
                           text(QStringLiteral("Établi avec Zelvora"), s.tiny, { Align::End }) },
                    { 0, Cross::End }) }) });
    }

    QByteArray rendre(const QString& titleProperty, BlockPtr body) const
    {
        // Trimmed because the callers append the document number after a space: without a number,
        // "Bon de commande " would keep that space at its end.
        PdfDocument document(titleProperty.trimmed(), shop.name);
        // The footer callback is stored in the document and run during render(). It captures a
        // copy rather than `this`, so it does not depend on how long this object lives.
        const Document copy = *this;
        document.add({ PageFormat::a4(QMarginsF(40, 36, 40, 28)), std::move(body), {},
            [copy](int page, int count) { return copy.pied(page, count); } });
        return document.render();
    }

    IdentiteFacturation id;
    PolicesDocument f;
    Shop shop;
    Supplier supplier;
    Styles s;
};

BlockPtr lignesDeCommande(const Document& d, const SupplierOrder& order)
{
    // One received line is enough to show the REÇU column for the whole order. The same flag adds
    // the header below and the cell in each row, giving six columns with it and five without.
    const bool received = std::any_of(order.lines.cbegin(), order.lines.cend(),
        [](const SupplierOrderLine& line) { return line.receivedQuantity > 0; });
    QList<Column> columns { { QStringLiteral("#"), false, { 24 } }, { QStringLiteral("DÉSIGNATION"), false, { 0, 5 } },
        { QStringLiteral("QTÉ"), true, { 0, 1.2 } } };
    if (received)
        columns << Column { QStringLiteral("REÇU"), true, { 0, 2.1 } };
    columns << Column { QStringLiteral("PRIX UNIT."), true, { 0, 2 } }
            << Column { QStringLiteral("MONTANT"), true, { 0, 2.1 } };
    QList<QList<BlockPtr>> rows;
    int position = 0;
    for (const SupplierOrderLine& line : order.lines) {
        QList<BlockPtr> cells { d.cellule(QString::number(++position), d.s.small, false),
            d.cellule(line.productName, d.s.bodyStrong, false),
            d.cellule(formatQuantity(line.quantity), d.s.body, true) };
        if (received) {
            // Damaged units are shown as part of the received ones: 10 received with 2 damaged
            // gives "10 (dont 2 abîmés)", and with 1 damaged "10 (dont 1 abîmé)". With none
            // damaged the quantity stands alone.
            QString arrived = formatQuantity(line.receivedQuantity);
            if (line.damagedQuantity > 0)
                arrived += QStringLiteral(" (dont ") + formatQuantity(line.damagedQuantity) + QStringLiteral(" abîmé")
                    + (line.damagedQuantity > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(")");
            cells << d.cellule(arrived, d.s.body, true);
        }
        // Tests whether a cost is known, not whether it is above zero: a cost of 0 prints as an
        // amount. An unknown cost still adds two cells, "à confirmer" and a blank one, to keep the
        // row aligned with the headers.
        if (line.unitCost)
            cells << d.cellule(montant(*line.unitCost), d.s.body, true)
                  << d.cellule(montant(*line.unitCost * line.quantity), d.s.bodyStrong, true);
        else
            cells << d.cellule(QStringLiteral("à confirmer"), d.s.small, true) << d.cellule(QString(), d.s.body, true);
        rows << cells;
    }
    return d.tableau(columns, rows);
}

BlockPtr totauxDeCommande(const Document& d, const SupplierOrder& order, const QString& currency)
{
    // May stay empty, as for a sent order with a partial total. The flexible column still takes up
    // the room and holds the totals panel against the right margin.
    QList<BlockPtr> left;
    if (order.status == SupplierOrder::annulee)
        left << row({ tamponDeDocument(d.f, QStringLiteral("ANNULÉE"), stampRed, std::nullopt) }) << gap(10);
    else if (order.status == SupplierOrder::recue)
        left << row({ tamponDeDocument(d.f, QStringLiteral("REÇUE"), stampGreen, std::nullopt) }) << gap(10);
    // The sentence fixes the sum of the order in words, so it needs a complete total. A partial
    // one appears in the band alone, with the warning under it.
    if (order.orderedTotal && !order.orderedTotalIsPartial)
        left << text(QStringLiteral("Arrêté le présent bon de commande à la somme de : ")
                + enLettres(currency, *order.orderedTotal) + QStringLiteral("."),
            d.s.small);

    QList<BlockPtr> right { d.bande(QStringLiteral("TOTAL COMMANDÉ"),
        order.orderedTotal ? formatMoneyForDocument(*order.orderedTotal, currency) : QStringLiteral("à confirmer"),
        accent) };
    // Needs the total as well as the flag: when no amount is known the band already says "à
    // confirmer" and there is no partial figure to explain.
    if (order.orderedTotalIsPartial && order.orderedTotal)
        right << gap(3) << text(QStringLiteral("Total partiel : le coût manque sur au moins une ligne."), d.s.tiny);
    // The invoiced total can carry its own currency and falls back to the order's. No invoiced
    // total reads "Aucune facture", which keeps it distinct from an invoiced total of 0.
    right << gap(4)
          << d.ligneLibelleValeur(QStringLiteral("Facturé à ce jour"),
                 order.invoicedTotal
                     ? formatMoneyForDocument(*order.invoicedTotal, order.invoicedTotalCurrency.value_or(currency))
                     : QStringLiteral("Aucune facture"));
    return row({ flex(column(left)), hgap(18), box(column(right), BoxStyle { .width = 230 }) });
}

// The stamp goes by priority: cancelled first, then settled, then late, and "À PAYER" for whatever
// remains. A cancelled invoice past its due date is therefore stamped ANNULÉE, not EN RETARD.
BlockPtr syntheseDeFacture(const Document& d, const SupplierInvoice& invoice, const EtatFacture& etat)
{
    // The return type is spelled out because the two returns, nullopt and a QString, would not
    // deduce to one type. Without a due date the stamp has no second line.
    const auto subtitle = [](const std::optional<QDateTime>& when) -> std::optional<QString> {
        if (!when)
            return std::nullopt;
        return QString(QStringLiteral("Échéance ") + formatDate(*when));
    };
    BlockPtr stamp;
    if (invoice.cancelled)
        stamp = tamponDeDocument(d.f, QStringLiteral("ANNULÉE"), stampRed, std::nullopt);
    else if (etat.libelle == QStringLiteral("Soldée"))
        stamp = tamponDeDocument(d.f, QStringLiteral("SOLDÉE"), stampGreen,
            invoice.settledAt ? std::optional<QString>(formatDate(*invoice.settledAt)) : std::nullopt);
    else if (etat.libelle == QStringLiteral("En retard"))
        stamp = tamponDeDocument(d.f, QStringLiteral("EN RETARD"), stampRed, subtitle(invoice.dueDate));
    else
        stamp = tamponDeDocument(d.f, QStringLiteral("À PAYER"), stampAmber, subtitle(invoice.dueDate));

    // The accent colour marks money still owed; the band is green otherwise. A cancelled invoice
    // shows 0 under "ANNULÉE" even if 3 000 is still recorded as due.
    const bool owing = invoice.amountDue > 0 && !invoice.cancelled;
    const QList<BlockPtr> right { d.ligneLibelleValeur(QStringLiteral("Montant de la facture"),
                                      formatMoneyForDocument(invoice.amount, invoice.currency)),
        d.ligneLibelleValeur(
            QStringLiteral("Déjà versé"), formatMoneyForDocument(invoice.amountPaid, invoice.currency)),
        gap(4),
        d.bande(invoice.cancelled ? QStringLiteral("ANNULÉE") : QStringLiteral("RESTE DÛ"),
            formatMoneyForDocument(invoice.cancelled ? 0 : invoice.amountDue, invoice.currency),
            owing ? accent : stampGreen) };
    // Centres the stamp in both directions beside the amounts; the row is stretched so that the
    // stamp's box is as tall as they are.
    BoxStyle centred;
    centred.alignX = Align::Center;
    centred.alignY = Align::Center;
    return row(
        { flex(box(stamp, centred)), hgap(18), box(column(right), BoxStyle { .width = 230 }) }, { 0, Cross::Stretch });
}

BlockPtr versements(const Document& d, const SupplierInvoice& invoice)
{
    if (invoice.payments.isEmpty())
        return text(QStringLiteral("Aucun versement enregistré pour cette facture."), d.s.small);
    QList<QList<BlockPtr>> rows;
    int position = 0;
    for (const SupplierPayment& payment : invoice.payments)
        rows << QList<BlockPtr> { d.cellule(QString::number(++position), d.s.small, false),
            d.cellule(formatDateTime(payment.recordedAt), d.s.body, false),
            d.cellule(libelleDe(supplierPaymentMethodLabels(), payment.method), d.s.body, false),
            d.cellule(montant(payment.amount), d.s.bodyStrong, true) };
    // keepWithNext is there so that the heading is not left alone at the foot of a page, away from
    // its table.
    return column({ keepWithNext(text(QStringLiteral("VERSEMENTS"), d.s.label)), gap(4),
        d.tableau({ { QStringLiteral("#"), false, { 24 } }, { QStringLiteral("DATE"), false, { 0, 3 } },
                      { QStringLiteral("MODE"), false, { 0, 3 } }, { QStringLiteral("MONTANT"), true, { 0, 2 } } },
            rows) });
}

} // namespace

QByteArray formatBonDeCommandePdf(const IdentiteFacturation& identite, const SupplierOrder& order,
    const PolicesDocument& fonts, const Shop& shop, const Supplier& supplier)
{
    const Document d(identite, fonts, shop, supplier);
    // Used for the total, the amount in words and, failing a currency of its own, the invoiced
    // total. The shop's currency serves when the order's total has none.
    const QString currency = order.orderedTotalCurrency.value_or(shop.currency);
    QList<BlockPtr> parts { d.entete(QStringLiteral("BON DE COMMANDE"), order.documentNumber), gap(22),
        d.parties({ { QStringLiteral("Date"), formatDateTime(order.createdAt) },
            { QStringLiteral("État"), libelleDuStatutDeCommande(order.status) },
            { QStringLiteral("À livrer à"), shop.name } }),
        gap(18), lignesDeCommande(d, order), gap(14), totauxDeCommande(d, order, currency) };
    if (const auto note = nonVide(order.note)) {
        BoxStyle highlighted;
        highlighted.background = tint;
        highlighted.padding = QMarginsF(10, 10, 10, 10);
        parts << gap(14)
              << box(column({ text(QStringLiteral("NOTE"), d.s.label), gap(3), text(*note, d.s.body) }), highlighted);
    }
    // Dated from the order's creation, not from today, so printing the same order again later
    // gives the same date.
    parts << gap(18)
          << d.signatures(QStringLiteral("LE FOURNISSEUR"), QStringLiteral("Signature précédée de « Bon pour accord »"),
                 order.createdAt);
    return d.rendre(QStringLiteral("Bon de commande ") + order.documentNumber.value_or(QString()), column(parts));
}

QByteArray formatFactureFournisseurPdf(const IdentiteFacturation& identite, const SupplierInvoice& invoice,
    const PolicesDocument& fonts, const Shop& shop, const Supplier& supplier, const QDateTime& now)
{
    const Document d(identite, fonts, shop, supplier);
    // Worked out once and used for both the "État" line and the stamp, so the two agree. It is the
    // one place where `now` matters.
    const EtatFacture etat = etatFactureFournisseur(invoice, now);
    // Date and state are on every invoice; the rows that follow are appended when their value
    // exists, so no label stands without a value.
    QList<QPair<QString, QString>> details { { QStringLiteral("Date"), formatDateTime(invoice.createdAt) },
        { QStringLiteral("État"), etat.libelle } };
    if (invoice.dueDate)
        details.append({ QStringLiteral("Échéance"), formatDate(*invoice.dueDate) });
    if (invoice.orderId)
        details.append({ QStringLiteral("Commande liée"), QStringLiteral("Oui") });
    if (invoice.settledAt)
        details.append({ QStringLiteral("Soldée le"), formatDate(*invoice.settledAt) });
    QList<BlockPtr> parts { d.entete(QStringLiteral("FACTURE FOURNISSEUR"), invoice.documentNumber), gap(22),
        d.parties(details), gap(18), syntheseDeFacture(d, invoice, etat), gap(16), versements(d, invoice) };
    // Same condition as `owing` in syntheseDeFacture(): the words appear when the RESTE DÛ band
    // shows a positive amount, and a settled or cancelled invoice has no such box.
    if (invoice.amountDue > 0 && !invoice.cancelled) {
        BoxStyle tinted;
        tinted.background = tint;
        tinted.padding = QMarginsF(10, 10, 10, 10);
        parts << gap(14)
              << box(text({ { QStringLiteral("Reste à payer, en toutes lettres : "), d.s.body },
                         { enLettres(invoice.currency, invoice.amountDue) + QStringLiteral("."), d.s.bodyStrong } }),
                     tinted);
    }
    parts << gap(18)
          << d.signatures(QStringLiteral("POUR ACQUIT"),
                 QStringLiteral("Le fournisseur reconnaît avoir reçu les versements ci-dessus"), invoice.createdAt);
    return d.rendre(QStringLiteral("Facture fournisseur ") + invoice.documentNumber.value_or(QString()), column(parts));
}
