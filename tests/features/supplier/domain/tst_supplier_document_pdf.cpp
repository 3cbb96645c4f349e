/*
 * Writes supplier orders and supplier invoices as PDF bytes, then reads the bytes back through
 * PdfReader and checks words, positions, metadata and barcodes. The records come from
 * document_fixture and are adjusted in each test before bonDeCommande or factureFournisseur turns
 * them into a document. Most text checks run on a page with its spaces removed, so expected
 * strings are written without spaces or passed through compact. Where the place of a word matters,
 * as for the footer, the stamp and the received column, helpers pick the words by their boxes,
 * measured in points from the top of the page.
 */
#include "amount_in_words_case.h"
#include "barcode_reader.h"
#include "document_fixture.h"
#include "features/supplier/domain/supplier_document_pdf.h"
#include "pdf_reader.h"
#include "test_registry.h"

#include <QTest>
#include <algorithm>

namespace tst_supplier_document_pdf {

namespace {

// Spacing in text read from a PDF depends on how the words were laid out and broken over lines, so
// sentences are compared without it.
QString compact(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

using namespace document_fixture;

// The identity is empty by default, for the tests that do not look at what it adds to the page.
QByteArray bonDeCommande(const SupplierOrder& order, const IdentiteFacturation& identity = {})
{
    return formatBonDeCommandePdf(identity, order, policesFacture(), boutique(), fournisseur("Ets Kamga"));
}

// The current time is passed in, so that whether an invoice is late depends on the test's date and
// not on the day the test runs.
QByteArray factureFournisseur(const SupplierInvoice& invoice, const QDateTime& now,
    const IdentiteFacturation& identity = {}, const Shop& shop = boutique())
{
    return formatFactureFournisseurPdf(identity, invoice, policesFacture(), shop, fournisseur("Ets Kamga"), now);
}

// What the footer band of a page reads (the last 50 points of the page).
QString pied(const PdfReader& reader, int page)
{
    // Words are joined without a separator, which is why the expected footers have no spaces. The
    // page index starts at 0 while the printed number starts at 1.
    QString text;
    for (const PdfWord& word : reader.words(page))
        if (word.box.top() > reader.pageSize(page).height() - 50)
            text += word.text;
    return text;
}

// The stamp is turned, so a reader mixes its letters with its subtitle's: compare them as sorted letters.
QString triees(QString text)
{
    // Spaces go first, otherwise they would be sorted in with the letters and count in the
    // comparison.
    text = compact(text);
    std::sort(text.begin(), text.end());
    return text;
}

// The letters drawn left of the invoice summary's figures, where its stamp stands.
QString lettresDuTampon(const PdfReader& reader)
{
    // The word "Montant" fixes the height of the summary. The stamp is looked for left of x = 300,
    // from 8 points above the top of that word to 80 points below it, so moving the summary or the
    // stamp in the layout can empty this result.
    const QRectF figures = reader.wordBox(0, "Montant");
    QString letters;
    for (const PdfWord& word : reader.words(0))
        if (word.box.center().x() < 300 && word.box.center().y() > figures.top() - 8
            && word.box.center().y() < figures.top() + 80)
            letters += word.text;
    return triees(letters);
}

// The cells under a right-aligned table header, top to bottom (a cell may run on two lines).
QString colonne(const PdfReader& reader, const QString& header)
{
    // The column is the strip of 80 points that ends at the header's right edge, with one point of
    // tolerance. It has no lower limit: words further down the page in the same strip are
    // collected too, so callers compare the start of the result.
    const QRectF head = reader.wordBox(0, header);
    QList<PdfWord> cells;
    for (const PdfWord& word : reader.words(0))
        if (word.box.top() > head.bottom() && word.box.left() > head.right() - 80
            && word.box.right() < head.right() + 1)
            cells << word;
    // Words on one line can differ by a fraction of a point in height. Rounding the tops puts them
    // on the same line, where they are ordered from left to right.
    std::stable_sort(cells.begin(), cells.end(), [](const PdfWord& a, const PdfWord& b) {
        return qRound(a.box.top()) != qRound(b.box.top()) ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    QString text;
    for (const PdfWord& word : cells)
        text += word.text;
    return text;
}

} // namespace

class TestSupplierDocumentPdf : public QObject
{
    Q_OBJECT
private slots:
    void orderReadsBackWithItsLinesAndTotals()
    {
        // Ciment has a cost, so its row totals 3 × 1500 = 4500, while Sable has none. orderedTotal
        // stays unset, and the 4500 of the priced line must not be shown in its place.
        SupplierOrder order = commande({ ligne("Ciment", 3, 1500), ligne("Sable", 2, std::nullopt) });
        order.invoicedTotal = 1500;
        PdfReader reader(bonDeCommande(order));
        QVERIFY(reader.isValid());
        QCOMPARE(reader.pageCount(), 1);
        QCOMPARE(reader.info("Title"), QStringLiteral("Bon de commande BC-2026-0007"));
        QCOMPARE(reader.info("Author"), QStringLiteral("Quincaillerie Ndoumbe"));
        const QString page = reader.compactText(0);
        QVERIFY(page.contains("BONDECOMMANDE"));
        QVERIFY(page.contains("N°BC-2026-0007"));
        QVERIFY(page.contains("Envoyée"));
        QVERIFY(page.contains("1500"));
        QVERIFY(page.contains("4500"));
        QVERIFY(page.contains("àconfirmer"));
        // Nothing has been received on either line, so the table has no received column.
        QVERIFY(!page.contains("REÇU"));
        // No total recorded: the band says so, and nothing is written in words.
        QVERIFY(page.contains("TOTALCOMMANDÉàconfirmer"));
        QVERIFY(!page.contains("Arrêté"));
        QVERIFY(page.contains("Facturéàcejour1500FCFA"));
        QVERIFY(page.contains("LEFOURNISSEUR"));

        // The barcode carries the number.
        const QList<DecodedSymbol> symbols = decodeSymbols(reader.render(0, 200));
        // Exactly one symbol may be decoded on the page, so a second barcode would fail here as
        // much as a missing one.
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols.first().data, QStringLiteral("BC-2026-0007"));
    }

    void receivedColumnOnceGoodsHaveArrived()
    {
        // Damaged counts of 1, 2 and 1.5 cover the agreement of the word: 1 reads "abîmé", while
        // 1,5 and 2 read "abîmés". Fer has received nothing and still gets a 0 once the column is
        // there.
        SupplierOrder order = commande({ ligne("Ciment", 10, 1500, 10, 1), ligne("Sable", 10, 500, 10, 2),
            ligne("Gravier", 10, 100, 10, 1.5), ligne("Fer", 4, 2000) });
        PdfReader reader(bonDeCommande(order));
        const QString page = reader.text(0);
        // The order keeps the status envoyee from the fixture. A received order prints "REÇUE",
        // which contains this header and would upset the count.
        QCOMPARE(page.count("REÇU"), 1);
        QVERIFY(colonne(reader, "REÇU").startsWith("10(dont1abîmé)10(dont2abîmés)10(dont1,5abîmés)0"));
    }

    void totalInWordsOnlyForAWholeRecordedTotal()
    {
        // The half franc checks both forms of one total: "1250,50" in figures, and "cinquante
        // centimes" after the francs in words.
        SupplierOrder order = commande({ ligne("Ciment", 1, 1250.5) });
        order.orderedTotal = 1250.5;
        order.orderedTotalCurrency = "XAF";
        order.status = SupplierOrder::recue;
        QString page = PdfReader(bonDeCommande(order)).compactText(0);
        QVERIFY(page.contains(compact("Arrêté le présent bon de commande à la somme de : Mille deux cent cinquante "
                                      "francs CFA et cinquante centimes.")));
        QVERIFY(page.contains("REÇUE"));
        QVERIFY(page.contains("TOTALCOMMANDÉ1250,50FCFA"));

        // Only the flag changes and the total stays recorded. The flag alone must remove the
        // sentence in words, since it would certify a sum that lacks a line's cost.
        order.orderedTotalIsPartial = true;
        page = PdfReader(bonDeCommande(order)).compactText(0);
        QVERIFY(!page.contains("Arrêté"));
        QVERIFY(page.contains(compact("Total partiel : le coût manque sur au moins une ligne.")));
    }

    void unnumberedOrUnencodableNumberKeepsTheDocument()
    {
        SupplierOrder order = commande({ ligne("Ciment", 1, 100) });
        // Without a number the title stops after the document's name, a text announces that the
        // number will come, and no barcode is drawn.
        order.documentNumber.reset();
        PdfReader unnumbered(bonDeCommande(order));
        QCOMPARE(unnumbered.info("Title"), QStringLiteral("Bon de commande"));
        QVERIFY(unnumbered.compactText(0).contains("Numéroattribuéàlasynchronisation"));
        QVERIFY(decodeSymbols(unnumbered.render(0, 200)).isEmpty());

        // Code 128 cannot carry this number: the barcode is left out, the number is still printed.
        order.documentNumber = QStringLiteral("BC-€-7");
        PdfReader reader(bonDeCommande(order));
        QVERIFY(reader.isValid());
        QVERIFY(reader.compactText(0).contains("N°BC-€-7"));
        QVERIFY(decodeSymbols(reader.render(0, 200)).isEmpty());
    }

    void longOrderRunsOverPagesWithItsFooter()
    {
        // Enough lines for three pages, found by adding lines until a third page starts.
        QList<SupplierOrderLine> lines;
        int pages = 0;
        QByteArray bytes;
        // The loop stops at the first size that reaches three pages. Adding ten short lines at a
        // time keeps a step from jumping from two pages to four, which the exact page count below
        // would refuse.
        while (pages < 3) {
            for (int i = 0; i < 10; ++i)
                lines << ligne(QStringLiteral("Article %1").arg(lines.size() + 1), 1, 100);
            bytes = bonDeCommande(commande(lines));
            pages = PdfReader(bytes).pageCount();
        }
        PdfReader reader(bytes);
        QCOMPARE(reader.pageCount(), 3);
        // Each footer carries the total number of pages as well as its own, so the first page
        // already has to know that there are three.
        for (int page = 0; page < 3; ++page)
            QCOMPARE(pied(reader, page), QStringLiteral("Page%1/3ÉtabliavecZelvora").arg(page + 1));
        // The table's header row is drawn once, at its top.
        QVERIFY(reader.text(0).contains("DÉSIGNATION"));
        QVERIFY(!reader.text(1).contains("DÉSIGNATION"));
        QVERIFY(reader.allText().contains(QStringLiteral("Article %1").arg(lines.size())));
    }

    void invoiceStateFollowsTheClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stamp");
        // The fixture's due date is 20 March at 00:00. At 23:00 that day the moment has passed but
        // the invoice is still to be paid: lateness is counted in days and starts on 21 March,
        // here at 00:30.
        QTest::newRow("due today") << QDateTime(QDate(2026, 3, 20), QTime(23, 0)) << "Àpayer"
                                   << "ÀPAYER";
        QTest::newRow("the day after") << QDateTime(QDate(2026, 3, 21), QTime(0, 30)) << "Enretard"
                                       << "ENRETARD";
    }

    void invoiceStateFollowsTheClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, state);
        QFETCH(QString, stamp);
        PdfReader reader(factureFournisseur(facture(50000, "XAF"), now));
        QCOMPARE(reader.info("Title"), QStringLiteral("Facture fournisseur FF-0003"));
        const QString page = reader.compactText(0);
        QVERIFY(page.contains("FACTUREFOURNISSEUR"));
        QVERIFY(page.contains("État" + state));
        // The stamp holds the state in capitals and, under it, the due date. Both sides are sorted
        // letters, so this checks which characters are there and not their order.
        QCOMPARE(lettresDuTampon(reader), triees(stamp + "Échéance20/03/2026"));
        QVERIFY(page.contains("RESTEDÛ50000FCFA"));
        QVERIFY(page.contains("Aucunversementenregistrépourcettefacture."));
        QVERIFY(page.contains(compact("Reste à payer, en toutes lettres : Cinquante mille francs CFA.")));
    }

    void amountDueInWords_data()
    {
        // The shared table has to declare the amount, currency and words columns, because only a
        // row is added here. That row covers a currency written by its code and a single cent:
        // 10.01 gives "un centime", without a plural.
        amountInWordsTable();
        QTest::newRow("euros and a cent") << 10.01 << "EUR"
                                          << "Dix EUR et un centime.";
    }

    void amountDueInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, words);
        const QString page
            = PdfReader(factureFournisseur(facture(amount, currency), QDateTime(QDate(2026, 3, 2), QTime(12, 0))))
                  .compactText(0);
        // The page text is printed on failure, to show which words were written instead.
        QVERIFY2(page.contains(compact("Reste à payer, en toutes lettres : " + words)), qPrintable(page));
    }

    void cancelledInvoiceOwesNothing()
    {
        // The invoice still records 50000 as due, and the document is written on 1 April, after
        // the due date. The cancelled flag has to win over both: the band reads 0 and nothing says
        // it is late.
        SupplierInvoice invoice = facture(50000, "XAF");
        invoice.cancelled = true;
        invoice.orderId = "o-1";
        const QString page
            = PdfReader(factureFournisseur(invoice, QDateTime(QDate(2026, 4, 1), QTime(9, 0)))).compactText(0);
        QVERIFY(page.contains("ÉtatAnnulée"));
        QVERIFY(page.contains("CommandeliéeOui"));
        QVERIFY(page.contains("ANNULÉE0FCFA"));
        QVERIFY(!page.contains("ENRETARD"));
        QVERIFY(!page.contains("entouteslettres"));
    }

    void settledInvoiceWithPayments()
    {
        // The two payments add up to the amount, 10000 + 20000 = 30000. The document is again
        // dated after the due date, so being settled must also win over being late.
        SupplierInvoice invoice = facture(30000, "XAF");
        invoice.amountPaid = 30000;
        invoice.amountDue = 0;
        invoice.settled = true;
        invoice.settledAt = QDateTime(QDate(2026, 3, 6), QTime(8, 30));
        invoice.payments = { { "CASH", 10000, "XAF", QDateTime(QDate(2026, 3, 5), QTime(10, 0)) },
            { "WAVE", 20000, "XAF", QDateTime(QDate(2026, 3, 6), QTime(8, 30)) } };
        PdfReader reader(factureFournisseur(invoice, QDateTime(QDate(2026, 4, 1), QTime(9, 0))));
        const QString page = reader.compactText(0);
        QVERIFY(page.contains("Soldéele06/03/2026"));
        QCOMPARE(lettresDuTampon(reader), triees("SOLDÉE06/03/2026"));
        QVERIFY(page.contains("VERSEMENTS"));
        // CASH is printed with a French label, whereas WAVE appears under its own code.
        QVERIFY(page.contains(compact("Espèces — caisse du jour")));
        QVERIFY(page.contains("WAVE20000"));
        QVERIFY(page.contains("POURACQUIT"));
        QVERIFY(!page.contains("entouteslettres"));
    }

    void footerShowsOnlyTheMentionsThatExist()
    {
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
        PdfReader bare(factureFournisseur(facture(100, "XAF"), now));
        // With no mention to show, the footer is left with the page number and the closing words,
        // and no stray separator.
        QCOMPARE(pied(bare, 0), QStringLiteral("Page1/1ÉtabliavecZelvora"));

        IdentiteFacturation identity;
        identity.rccm = "RC/DLA/2020/B/123";
        identity.fiscalRegime = "Régime simplifié";
        identity.city = "Douala";
        identity.signatory = "Awa Ndoumbe";
        Shop shop = boutique();
        shop.taxId = "M0987";
        PdfReader full(factureFournisseur(facture(100, "XAF"), now, identity, shop));
        // The mentions come from two places: the tax number from the shop, the register number and
        // tax regime from the identity. The dots stand only between mentions. City and signatory
        // belong to the page's signature text, not to the footer.
        QCOMPARE(
            pied(full, 0), QStringLiteral("RCCM:RC/DLA/2020/B/123·NIU:M0987·RégimesimplifiéPage1/1ÉtabliavecZelvora"));
        const QString page = full.compactText(0);
        QVERIFY(page.contains("FaitàDouala,le2mars2026"));
        QVERIFY(page.contains("AwaNdoumbe"));
    }
};

QUARNET_TEST(TestSupplierDocumentPdf)

} // namespace tst_supplier_document_pdf

#include "tst_supplier_document_pdf.moc"
