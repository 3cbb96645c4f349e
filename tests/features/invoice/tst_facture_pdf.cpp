/*
 * Builds invoices from hand-made sales, reads the PDF back as text and looks for the expected
 * wording and amounts. `venteTravaillee` supplies a sale with a discount, two payments and a
 * return; the long-sale test strips and refills it to reach the unpaid, unnumbered, two-page
 * variant. Text is compared with all white space removed, because the spacing of extracted PDF
 * text depends on layout. Amounts in words are also checked on their own, from a table.
 */
#include "amount_in_words_case.h"
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "core/pdf/polices_facture.h"
#include "features/invoice/domain/facture_pdf.h"
#include "pdf_reader.h"
#include "test_registry.h"

#include <QTest>

namespace tst_facture_pdf {

namespace {

// Also removes the non-breaking spaces that may separate thousands, so expected strings and page
// text are reduced in the same way.
QString compact(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

Shop boutique()
{
    Shop shop = boutiqueNommee("shop-1", "Quincaillerie Ndoumbe");
    shop.taxId = "M098765432109Z";
    shop.receiptFooterMessage = "Merci et à bientôt";
    shop.saleReturnWindowDays = 7;
    return shop;
}

// The name doubles as product id, so a reference table keyed by "Ciment 50 kg" finds its line.
FactureLigne ligne(const QString& name, double quantity, double price)
{
    FactureLigne line;
    line.productId = name;
    line.productName = name;
    line.quantity = quantity;
    line.unitPrice = price;
    return line;
}

// 12 000 of goods, 10 % off, paid in cash and by mobile money, 2 000 brought back later.
FactureVente venteTravaillee()
{
    FactureVente sale;
    sale.documentNumber = "V-00042";
    sale.customerName = "Établissements Mbarga";
    sale.createdAt = QDateTime(QDate(2026, 3, 2), QTime(10, 30));
    sale.currency = "XAF";
    // The amounts are set by hand and must agree: 2 × 5 000 + 2 000 = 12 000, less 1 200 is 10
    // 800, which the payments of 5 000 and 5 800 cover; less the 2 000 returned is 8 800.
    sale.subtotal = 12000;
    sale.discountType = "PERCENTAGE";
    sale.discountValue = 10;
    sale.discountAmount = 1200;
    sale.totalAmount = 10800;
    sale.netTotalAmount = 8800;
    sale.payments = { { "CASH", "Espèces", 5000, {} }, { "MOBILE_MONEY", "Mobile Money", 5800, QString("MP-77") } };
    sale.items = { ligne("Ciment 50 kg", 2, 5000), ligne("Clous 1 kg", 1, 2000) };
    // A serial number on the second line only, to have it printed under its article.
    sale.items[1].serialNumbers = { "SN-1" };
    return sale;
}

} // namespace

class TestFacturePdf : public QObject
{
    Q_OBJECT
private slots:
    // Follows one sale through the whole document: seller's identifiers, lines, discount, return,
    // tax split, payment and footer.
    void workedSaleReadsBackWithItsTotals()
    {
        IdentiteFacturation identity;
        identity.vatRate = 19.25;
        identity.rccm = "RC/DLA/2020/B/123";
        identity.city = "Douala";
        const FactureVente sale = venteTravaillee();
        PdfReader reader(
            formatFacturePdf({}, identity, policesFacture(), { { "Ciment 50 kg", "CIM-50" } }, sale, boutique()));
        QVERIFY(reader.isValid());
        QCOMPARE(reader.pageCount(), 1);
        QCOMPARE(reader.info("Title"), QStringLiteral("Facture V-00042"));
        const QString page = reader.compactText(0);
        const auto money = [](double amount) { return compact(formatMoneyForDocument(amount, "XAF")); };
        // 8 800 × 19,25 ÷ 119,25 = 1 420,5… → 1 421 of VAT, 7 379 before tax.
        QCOMPARE(tvaIncluse(8800, 19.25), 1421.0);
        // "Mixte" comes from the two payment methods, and "Payé" shows 8 800 because the 2 000
        // given back is taken off the 10 800 received. The sign before the discount and the return
        // is a true minus, not a hyphen. "PRIX UNIT. TTC" goes with a VAT rate; without one the
        // heading is "PRIX UNITAIRE", as in the long sale.
        const QStringList expectations { "FACTURE", "N°V-00042", "ÉtablissementsMbarga", "Mixte", "Réf.CIM-50",
            "IMEI/N°desérie:SN-1", "Remise(10%)", "−" + money(1200), "Retoursetreprises", "−" + money(2000),
            "TotalHT" + money(7379), "TVA19,25%" + money(1421), "TOTALTTC", money(8800), "Payé" + money(8800),
            "PRIXUNIT.TTC", "PAYÉE", "Page1/1", "ÉtablieavecZelvora", "RCCM:RC/DLA/2020/B/123", "NIU:M098765432109Z",
            "FaitàDouala", "Retourouéchangepossiblesous7jours" };
        for (const QString& expected : expectations) {
            // The message names the missing text, which a bare failure inside the loop would not.
            QVERIFY2(page.contains(expected), qPrintable(expected));
        }
        QVERIFY(page.contains(compact(montantEnLettres(8800, "XAF"))));
        QCOMPARE(montantEnLettres(8800, "XAF"), QStringLiteral("Huit mille huit cents francs CFA."));
    }

    void amountInWords_data()
    {
        // Has to run first: it declares the columns that the rows added below fill.
        amountInWordsTable();
        // A currency other than XAF is written as its code, where XAF reads "francs CFA".
        QTest::newRow("other currency") << 2.0 << "EUR"
                                        << "Deux EUR.";
        QTest::newRow("centimes") << 1250.5 << "XAF"
                                  << "Mille deux cent cinquante francs CFA et cinquante centimes.";
    }
    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, words);
        QCOMPARE(montantEnLettres(amount, currency), words);
    }

    void longSaleFlowsOntoTwoPagesWithTheFooterOnBoth()
    {
        FactureVente sale = venteTravaillee();
        // Without a number the title is just "Facture" and the page says that the number will come
        // with synchronisation.
        sale.documentNumber.reset();
        sale.netTotalAmount.reset();
        sale.amountDue = 3000;
        sale.items.clear();
        // 30 × 360 keeps the sale's total of 10 800 while giving enough lines to overflow one
        // page.
        for (int i = 1; i <= 30; ++i)
            sale.items.append(ligne(QStringLiteral("Article numéro %1").arg(i), 1, 360));
        IdentiteFacturation identity;
        // Together with the amount due, these lines bring out the block on how to pay the
        // remainder.
        identity.paymentLines = { "Orange Money : 6 90 00 00 00 (Ndoumbe)" };
        PdfReader reader(formatFacturePdf({}, identity, policesFacture(), {}, sale, boutique()));
        QCOMPARE(reader.pageCount(), 2);
        QCOMPARE(reader.info("Title"), QStringLiteral("Facture"));
        QVERIFY(reader.compactText(0).contains("Page1/2"));
        QVERIFY(reader.compactText(1).contains("Page2/2"));
        QVERIFY(reader.compactText(1).contains("ÉtablieavecZelvora"));
        const QString all = compact(reader.allText());
        QVERIFY(all.contains("Numéroattribuéàlasynchronisation"));
        QVERIFY(all.contains("Restedû" + compact(formatMoneyForDocument(3000, "XAF"))));
        QVERIFY(all.contains("POURRÉGLERLERESTEDÛ"));
        QVERIFY(all.contains("PRIXUNITAIRE"));
        // The last article being present shows that the page break did not cut off the end of the
        // table.
        QVERIFY(all.contains("Articlenuméro30"));
    }
};

QUARNET_TEST(TestFacturePdf)

} // namespace tst_facture_pdf

#include "tst_facture_pdf.moc"
