/*
 * Lays out the invoice as a tree of blocks and renders it to PDF bytes. formatFacturePdf wraps its
 * arguments in a Facture, whose corps stacks the sections from the header band down to the
 * signatures, while pied is called back with a page number and the page count. The status tile,
 * the stamp and the totals read the same amountDue, and the first two test cancelled before it.
 * The total band, the total tile and the sentence in words share the sale's total(). VAT is
 * extracted from that total, never added to it.
 */
#include "features/invoice/domain/facture_pdf.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/montant_en_lettres.h"
#include "core/formatting/phone_formatter.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "features/invoice/domain/blocs_de_document.h"

#include <QSet>
#include <cmath>

namespace {

const QColor& inkFacture = teintes_document::encre;
const QColor& greyFacture = teintes_document::gris;
const QColor& darkGreen = teintes_document::vertFonce;
const QColor amber(0xF2, 0xA9, 0x3C);
const QColor paleGreen(0xD5, 0xE8, 0xDB);
const QColor& paper = teintes_document::papier;
const QColor& ruleGreyFacture = teintes_document::filet;
const QColor& green = teintes_document::vert;
const QColor brown(0x8A, 0x5D, 0x12);
const QColor& red = teintes_document::rouge;
const QColor cream(0xFD, 0xF3, 0xE2);
const QColor& mint = teintes_document::menthe;

using namespace pdf;

// Member order matters: stylesOf fills this struct by position, so moving a member without moving
// its value would swap styles with no compile error.
struct Styles
{
    TextStyle label, body, bodyStrong, muted, small, tableHead, total;
};

Styles stylesOf(const PolicesDocument& f)
{
    return { { f.semibold, 7.5, greyFacture, 1.2 }, { f.regular, 9.5, inkFacture }, { f.semibold, 9.5, inkFacture },
        { f.regular, 8.5, greyFacture }, { f.regular, 7.5, greyFacture }, { f.semibold, 8, Qt::white, 0.6 },
        { f.bold, 13, Qt::white } };
}

bool nonVide(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// Keeps references to its inputs and owns only the styles, so the client, identity, fonts,
// references, sale and shop must outlive it. Its methods are const and build new blocks on each
// call, which lets the footer be asked for page after page.
class Facture
{
public:
    Facture(const ClientFacture& client, const IdentiteFacturation& identite, const PolicesDocument& fonts,
        const QHash<QString, QString>& references, const FactureVente& sale, const Shop& shop)
        : c(client), id(identite), f(fonts), refs(references), v(sale), shop(shop), s(stylesOf(fonts))
    {
    }

    // Serves the sums outside the article table; the table's cells are formatted without being
    // given the currency.
    QString money(double amount) const { return formatMoneyForDocument(amount, v.currency); }

    // A sale without a number still gets a complete header: a notice stands where the number would
    // be, and the barcode row is left out. Without a logo, the shop's lines simply become the
    // first cell of the band.
    BlockPtr entete() const
    {
        QList<BlockPtr> shopLines { text(shop.name, { f.bold, 16, Qt::white }), gap(3) };
        for (const std::optional<QString>& line : { shop.registerNumber, shop.openingHours })
            if (nonVide(line))
                shopLines.append(text(*line, { f.semibold, 8.5, paleGreen }));
        QList<BlockPtr> cells;
        if (id.logo) {
            BoxStyle logoBox;
            logoBox.background = Qt::white;
            logoBox.padding = QMarginsF(4, 4, 4, 4);
            // The padding of 4 on both sides and the 50 by 50 picture make up the box's 58; change
            // the three values together.
            logoBox.width = 58;
            logoBox.height = 58;
            logoBox.corners(6);
            cells << box(image(*id.logo, 50, 50), logoBox) << hgap(12);
        }
        const bool numbered = nonVide(v.documentNumber);
        cells << flex(column(shopLines)) << hgap(16)
              << column({ text(QStringLiteral("FACTURE"), { f.bold, 24, Qt::white, 3 }, { Align::End }), gap(2),
                            text(numbered ? QString(QStringLiteral("N° ") + v.documentNumber->trimmed())
                                          : QStringLiteral("Numéro attribué à la synchronisation"),
                                { f.semibold, 9.5, amber }, { Align::End }) },
                     { 0, Cross::End });
        BoxStyle band;
        band.background = darkGreen;
        band.padding = QMarginsF(18, 16, 18, 16);
        band.radius = { 6, 6, 0, 0 };
        QList<BlockPtr> parts { box(row(cells, { 0, Cross::Center }), band), rule(3, amber) };
        // The empty flexible cell takes the spare width and pushes the barcode to the right. The
        // barcode encodes the trimmed number, the same text as in the band, so a scan gives what
        // is read there.
        if (numbered)
            parts << gap(8)
                  << row({ flex(gap(0)),
                         barcode(Symbology::Code128, v.documentNumber->trimmed(), 130, 24, inkFacture) });
        return column(parts);
    }

    // Counts distinct methods, not payments: two payments by one method leave a single entry in
    // the set and show the first payment's label, while a second method gives "Mixte". The empty
    // case returns first because first() must not be called on an empty list.
    QString resumeReglement() const
    {
        QSet<QString> methods;
        for (const FacturePaiement& p : v.payments)
            methods.insert(p.method);
        if (methods.isEmpty())
            return QStringLiteral("—");
        if (methods.size() > 1)
            return QStringLiteral("Mixte");
        return v.payments.first().label;
    }

    // The name carried by the sale wins over the customer's own, with a walk-in wording as the
    // last resort. The phone comes from the sale alone, the address and tax number from the client
    // alone, and a blank one leaves no line.
    BlockPtr parties() const
    {
        // Trimmed before the test, so a name made of spaces falls through to the next source.
        QString name = v.customerName.value_or(QString()).trimmed();
        if (name.isEmpty())
            name = c.name.value_or(QString()).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Client de passage");
        QList<BlockPtr> left { text(QStringLiteral("FACTURÉ À"), s.label), gap(5),
            text(name, { f.bold, 12, inkFacture }) };
        if (nonVide(v.customerPhone))
            left << gap(2) << text(formatPhoneForDisplay(*v.customerPhone), s.body);
        if (nonVide(c.address))
            left << text(*c.address, s.body);
        if (nonVide(c.niu))
            left << gap(2) << text(QStringLiteral("NIU : ") + *c.niu, s.bodyStrong);
        BoxStyle addressee;
        addressee.background = paper;
        addressee.left = { 3, green };
        addressee.padding = QMarginsF(12, 12, 12, 12);

        QList<BlockPtr> details { text(QStringLiteral("DÉTAILS"), s.label), gap(2) };
        // Appends to details by reference, so the order of the calls below is the order of the
        // rows. The fixed label width of 78 lines the values up.
        const auto detail = [&](const QString& label, const QString& value) {
            details << row({ box(text(label, s.muted), BoxStyle { .width = 78 }), flex(text(value, s.bodyStrong)) });
        };
        detail(QStringLiteral("Date"), formatDateTime(v.createdAt));
        if (nonVide(v.createdByUserEmail))
            detail(QStringLiteral("Vendeur"), *v.createdByUserEmail);
        detail(QStringLiteral("Règlement"), resumeReglement());
        // A sale with nothing left to pay shows no due date, even if one was recorded.
        if (v.dueDate && v.amountDue > 0)
            detail(QStringLiteral("Échéance"), formatDate(*v.dueDate));
        return row({ flex(box(column(left), addressee)), hgap(18), flex(column(details, { 3 })) });
    }

    BlockPtr synthese() const
    {
        // Counts invoice lines, not pieces: a single line with a quantity of 12 reads as one.
        const int n = int(v.items.size());
        QString status = QStringLiteral("Payée en totalité");
        QColor statusColour = green;
        // Tested before the debt, so a cancelled sale that still carries an amountDue reads as
        // cancelled and not as owing money. tampon follows the same order; keep the two in step or
        // the tile and the stamp could disagree.
        if (v.cancelled) {
            status = QStringLiteral("Annulée");
            statusColour = red;
        } else if (v.amountDue > 0) {
            status = QStringLiteral("Reste dû ") + money(v.amountDue);
            statusColour = brown;
        }
        const auto tile = [&](const QString& title, const QString& value, const QColor& colour, bool edge) {
            BoxStyle style;
            style.background = paper;
            style.padding = QMarginsF(12, 8, 12, 8);
            // The first two tiles draw the separators; the last needs none because the frame
            // closes it.
            if (edge)
                style.right = { 0.8, ruleGreyFacture };
            return flex(box(column({ text(title, s.label), gap(3), text(value, { f.bold, 11.5, colour }) }), style));
        };
        BoxStyle frame;
        frame.border(0.8, ruleGreyFacture).corners(4);
        return box(row({ tile(QStringLiteral("ARTICLES"),
                             QString::number(n) + QStringLiteral(" ligne") + marqueDuPluriel(n), inkFacture, true),
                           tile(QStringLiteral("TOTAL À PAYER"), money(v.total()), darkGreen, true),
                           tile(QStringLiteral("RÈGLEMENT"), status, statusColour, false) },
                       { 0, Cross::Stretch }),
            frame);
    }

    // A VAT rate changes the headings only. The unit prices and amounts are printed as recorded,
    // tax included, and totaux then splits the tax out of the total.
    BlockPtr articles() const
    {
        const bool vat = id.vatRate.has_value();
        const auto head = [&](const QString& t, Align a) { return text(t, s.tableHead, { a }); };
        TableRow header { { head(QStringLiteral("#"), Align::Start), head(QStringLiteral("DÉSIGNATION"), Align::Start),
                              head(QStringLiteral("QTÉ"), Align::End),
                              head(
                                  vat ? QStringLiteral("PRIX UNIT. TTC") : QStringLiteral("PRIX UNITAIRE"), Align::End),
                              head(vat ? QStringLiteral("MONTANT TTC") : QStringLiteral("MONTANT"), Align::End) },
            darkGreen };
        QList<TableRow> rows;
        int position = 0;
        for (const FactureLigne& line : v.items) {
            QList<BlockPtr> designation { text(
                nonVide(line.productName) ? *line.productName : QStringLiteral("Article"), s.bodyStrong) };
            // References are looked up by variant when the line has one, otherwise by product. An
            // unknown key makes QHash return an empty string, so the "Réf." line is skipped
            // instead of printed blank.
            const QString reference = refs.value(line.variantId.value_or(line.productId)).trimmed();
            if (!reference.isEmpty())
                designation << text(QStringLiteral("Réf. ") + reference, s.muted);
            if (line.variantLabel && !line.variantLabel->isEmpty())
                designation << text(*line.variantLabel, s.muted);
            for (const QString& serial : line.serialNumbers)
                designation << text(QStringLiteral("IMEI / N° de série : ") + serial, s.muted);
            // The increment and the later parity test rely on braced lists being evaluated from
            // left to right. The first row makes position 1 and is white, the second makes it 2
            // and takes the paper tone. Turning this into an ordinary function call would lose
            // that guarantee.
            rows.append({ { text(QString::number(++position), s.muted), column(designation),
                              text(formatQuantity(line.quantity), s.body, { Align::End }),
                              text(formatAmountExact(line.unitPrice), s.body, { Align::End }),
                              text(formatAmountExact(line.quantity * line.unitPrice), s.bodyStrong, { Align::End }) },
                position % 2 == 0 ? paper : QColor(Qt::white), {}, { 0.6, ruleGreyFacture } });
        }
        TableOptions options;
        // Five columns, in the order of the header cells and of the cells appended per row; adding
        // one means changing the three places together.
        options.columns = { { 24 }, { 0, 5 }, { 0, 1.1 }, { 0, 2 }, { 0, 2.1 } };
        options.cellPadding = QMarginsF(6, 7, 6, 7);
        return table(options, header, rows);
    }

    // The subtitle depends on the case: the sale's date when paid, nothing when cancelled, and on
    // credit the due date or, when there is none, the amount still owed.
    BlockPtr tampon() const
    {
        QString first = QStringLiteral("PAYÉE");
        std::optional<QString> second = formatDate(v.createdAt);
        QColor colour = green;
        if (v.cancelled) {
            first = QStringLiteral("ANNULÉE");
            second.reset();
            colour = red;
        } else if (v.amountDue > 0) {
            first = QStringLiteral("À CRÉDIT");
            second = v.dueDate ? QString(QStringLiteral("Échéance ") + formatDate(*v.dueDate))
                               : QString(QStringLiteral("Reste dû ") + money(v.amountDue));
            colour = brown;
        }
        return row({ tamponDeDocument(f, first, colour, second) });
    }

    // Payments and the stamp fill the left column, the sums the right one. The sums read downwards
    // from the subtotal through the deductions to the total, then to what is paid and owed. With a
    // subtotal of 10 000, a discount of 1 000, a totalAmount of 9 000 and a netTotalAmount of 7
    // 000, the first rows are 10 000, − 1 000 and − 2 000.
    BlockPtr totaux() const
    {
        QList<BlockPtr> payments { text(QStringLiteral("PAIEMENTS"), s.label), gap(2) };
        for (const FacturePaiement& p : v.payments) {
            payments << text(p.label + QStringLiteral(" : ") + money(p.amount), s.body);
            if (nonVide(p.reference))
                payments << text(QStringLiteral("réf. ") + *p.reference, s.small);
        }
        payments << gap(11) << tampon();

        QList<BlockPtr> totals;
        const auto ligne = [&](const QString& label, const QString& value, const TextStyle& labelStyle,
                               const TextStyle& valueStyle) {
            totals << box(row({ flex(text(label, labelStyle)), text(value, valueStyle, { Align::End }) }),
                BoxStyle { .padding = QMarginsF(0, 3, 0, 3) });
        };
        const QString minus = QStringLiteral("− ");
        ligne(QStringLiteral("Sous-total"), money(v.subtotal), s.muted, s.body);
        // The rate appears only for the PERCENTAGE type. The sum deducted is discountAmount in
        // both cases; nothing is recomputed from the rate, so the row agrees with the recorded
        // sale.
        if (v.discountAmount > 0) {
            // An invoice names the rate itself: "Remise (10 %)".
            const QString remise = v.discountType == QLatin1String("PERCENTAGE")
                ? QString(QStringLiteral("Remise (") + formatPercent(v.discountValue, PercentRounding::quantity) + u')')
                : QStringLiteral("Remise");
            ligne(remise, minus + money(v.discountAmount), s.muted, s.body);
        }
        // Shown only when the net total differs from the original one: 9 000 against 7 000 prints
        // 2 000 after the minus sign. An absent or equal net total gives no row.
        if (v.netTotalAmount && *v.netTotalAmount != v.totalAmount)
            ligne(QStringLiteral("Retours et reprises"), minus + money(v.totalAmount - *v.netTotalAmount), s.muted,
                s.body);
        const double total = v.total();
        if (id.vatRate) {
            // The amount before tax is found by subtraction, so both rows add up to the total in
            // spite of rounding: 10 000 at 19.25 % gives 1 614 of VAT and 8 386 before tax. A rate
            // of 0 still counts as a rate and prints both rows.
            const double vat = tvaIncluse(total, *id.vatRate);
            ligne(QStringLiteral("Total HT"), money(total - vat), s.muted, s.body);
            ligne(QStringLiteral("TVA ") + formatPercent(*id.vatRate, PercentRounding::quantity), money(vat), s.muted,
                s.body);
        }
        BoxStyle band;
        band.background = darkGreen;
        band.padding = QMarginsF(10, 8, 10, 8);
        totals << gap(4)
               << box(row({ flex(text(id.vatRate ? QStringLiteral("TOTAL TTC") : QStringLiteral("TOTAL"),
                                { f.bold, 10, Qt::white, 1 })),
                              text(money(total), s.total, { Align::End }) },
                          { 0, Cross::Center }),
                      band)
               << gap(4);
        // Derived from the debt and not by adding up the payments, so paid and owed agree with the
        // total above: 7 000 with 2 000 due prints 5 000.
        ligne(QStringLiteral("Payé"), money(total - v.amountDue), s.body, s.body);
        if (v.amountDue > 0)
            ligne(QStringLiteral("Reste dû"), money(v.amountDue), s.bodyStrong, { f.semibold, 9.5, brown });
        // The sums have a fixed width of 230 and the payments take what remains, so long payment
        // labels do not squeeze the figures.
        return row({ flex(column(payments, { 3 })), hgap(18), box(column(totals), BoxStyle { .width = 230 }) });
    }

    // Spells out the same total() as the band in totaux, so words and figures start from one
    // value.
    BlockPtr enLettres() const
    {
        BoxStyle style;
        style.background = mint;
        style.padding = QMarginsF(10, 10, 10, 10);
        return box(text({ { QStringLiteral("Arrêtée la présente facture à la somme de : "), s.body },
                       { montantEnLettres(v.total(), v.currency), s.bodyStrong } }),
            style);
    }

    // Expects at least one payment line: corps calls it only when money is owed and paymentLines
    // is not empty, otherwise the heading would stand alone.
    BlockPtr reglement() const
    {
        QList<BlockPtr> lines { text(QStringLiteral("POUR RÉGLER LE RESTE DÛ"), s.label), gap(4) };
        for (const QString& line : id.paymentLines)
            lines << text(line, s.bodyStrong);
        BoxStyle style;
        style.background = cream;
        style.border(0.8, amber);
        style.padding = QMarginsF(10, 10, 10, 10);
        return box(column(lines), style);
    }

    BlockPtr merci() const
    {
        BoxStyle style;
        style.background = cream;
        style.left = { 3, amber };
        style.padding = QMarginsF(12, 9, 12, 9);
        return box(text(QStringLiteral("Merci de votre confiance. À bientôt chez ") + shop.name + QStringLiteral(" !"),
                       { f.semibold, 10, brown }),
            style);
    }

    // Dated with the sale's creation, so an invoice printed again later keeps the original day.
    BlockPtr signatures() const
    {
        return signaturesDeDocument(f, id, shop, QStringLiteral("LE CLIENT"),
            QStringLiteral("Signature précédée de « Lu et approuvé »"), v.createdAt);
    }

    // The order of the list is the order on the page. Two parts are conditional and bring their
    // own gap with them, so leaving one out does not leave a double space.
    BlockPtr corps() const
    {
        QList<BlockPtr> parts { entete(), gap(22), parties(), gap(18), synthese(), gap(12), articles(), gap(14),
            totaux(), gap(16), enLettres() };
        if (v.amountDue > 0 && !id.paymentLines.isEmpty())
            parts << gap(12) << reglement();
        const int days = shop.saleReturnWindowDays;
        // A window of zero or less means that the shop promises no return, and the sentence is
        // left out.
        if (days > 0)
            parts << gap(10)
                  << text(QStringLiteral("Retour ou échange possible sous ") + QString::number(days)
                             + QStringLiteral(" jour") + marqueDuPluriel(days)
                             + QStringLiteral(", sur présentation de cette facture."),
                         s.small);
        parts << gap(18) << merci() << gap(18) << signatures();
        return column(parts);
    }

    // Called back during rendering, since the page count is known only after the body has been
    // laid out. With neither mentions nor a shop message the left column is empty, but its
    // flexible cell stays in the row beside the page number.
    BlockPtr pied(int page, int pageCount) const
    {
        const QString mentions = mentionsLegales(id, shop);
        QList<BlockPtr> left;
        if (!mentions.isEmpty())
            left << text(mentions, s.small);
        if (nonVide(shop.receiptFooterMessage))
            left << text(*shop.receiptFooterMessage, { f.regular, 7.5, green });
        return column({ rule(0.6, ruleGreyFacture), gap(4),
            row({ flex(column(left)),
                column({ text(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" / ")
                                 + QString::number(pageCount),
                             s.small, { Align::End }),
                           text(QStringLiteral("Établie avec Zelvora"), s.small, { Align::End }) },
                    { 0, Cross::End }) }) });
    }

private:
    const ClientFacture& c;
    const IdentiteFacturation& id;
    const PolicesDocument& f;
    const QHash<QString, QString>& refs;
    const FactureVente& v;
    const Shop& shop;
    Styles s;
};

} // namespace

// The rate is a percentage and the total already includes the tax, hence the division by rate +
// 100 and not by 100. For 11 925 at 19.25, 11 925 × 19.25 / 119.25 gives 1 925, leaving 10 000
// before tax. The result is a whole number of currency units, and a rate of zero gives zero.
double tvaIncluse(double total, double rate)
{
    return arrondiEntier(total * rate / (rate + 100));
}

QString montantEnLettres(double total, const QString& currency)
{
    // Works on whole centimes so that the split is exact integer arithmetic: 1 500.50 becomes 150
    // 050, then 1 500 units and 50 centimes. Splitting the double directly could lose a centime to
    // binary rounding.
    const qint64 centimesTotal = qint64(enCentimes(total));
    const qint64 units = centimesTotal / 100;
    const qint64 centimes = centimesTotal % 100;
    QString unit = currency;
    // French keeps the singular below two, so 0 and 1 both take "franc". A currency other than
    // these two codes is written as the code itself.
    if (currency == QLatin1String("XAF") || currency == QLatin1String("XOF"))
        unit = units < 2 ? QStringLiteral("franc CFA") : QStringLiteral("francs CFA");
    QString words = nombreEnLettres(units) + QLatin1Char(' ') + unit;
    // A whole amount ends after the currency, with no mention of zero centimes.
    if (centimes >= 1)
        words += QStringLiteral(" et ") + nombreEnLettres(centimes) + QStringLiteral(" centime")
            + marqueDuPluriel(centimes);
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words + QLatin1Char('.');
}

bool estUnPng(const QByteArray& bytes)
{
    // The size is tested first so that the indexing stays in range. The cast is needed because
    // char may be signed: 0x89 would then read as −119 and never equal the literal. Only the first
    // four bytes of the signature are compared, so this recognises the format without proving that
    // the picture can be decoded.
    return bytes.size() > 4 && quint8(bytes[0]) == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

QByteArray formatFacturePdf(const ClientFacture& client, const IdentiteFacturation& identite,
    const PolicesDocument& fonts, const QHash<QString, QString>& references, const FactureVente& sale, const Shop& shop)
{
    // Shared ownership lets the footer function keep the Facture alive inside the document. It
    // does not extend the life of the arguments the Facture refers to, so the rendering has to
    // finish within this call.
    const auto facture = std::make_shared<Facture>(client, identite, fonts, references, sale, shop);
    // A missing or blank number becomes an empty string, and the document title is then just
    // "Facture".
    const QString number = sale.documentNumber ? sale.documentNumber->trimmed() : QString();
    pdf::PdfDocument document(
        number.isEmpty() ? QStringLiteral("Facture") : QString(QStringLiteral("Facture ") + number), shop.name);
    // The body is built once, here, while the footer is passed as a function because its text
    // changes with the page.
    document.add({ pdf::PageFormat::a4(QMarginsF(40, 36, 40, 28)), facture->corps(), {},
        [facture](int page, int count) { return facture->pied(page, count); } });
    return document.render();
}
