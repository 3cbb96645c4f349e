/*
 * Checks the plain-text form of a receipt. One test compares the whole output of formatReceiptText
 * with an expected string, so a changed space, blank line or label makes it fail. The other turns
 * the same data into an unpaid note and looks for a few lines only. Both start from sale(), which
 * builds a new ReceiptData on each call, so changes made in one test do not reach the other.
 */
#include "features/printing/domain/receipt_text.h"
#include "receipt_samples.h"
#include "test_registry.h"

#include <QTest>

namespace tst_receipt_text {

namespace {

ReceiptData sale()
{
    // The amounts agree with one another: 2 × 3500 + 1000 = 8000, less the 500 discount = 7500,
    // paid as 5000 in cash and 2500 on credit.
    ReceiptData r
        = recuDe("Boutique Éclat", { article("Riz", 3500, 2, "Épicerie"), article("Savon", 1000, 1, "Hygiène") }, 8000);
    r.discountType = "AMOUNT";
    r.discountAmount = 500;
    r.total = 7500;
    // "BON" is expected to print as its raw code, and its zero amount still gets a line.
    r.payments = { paiement(5000, "CASH", "T-1"), paiement(2500, "CREDIT"), paiement(0, "BON") };
    r.customerName = "Awa";
    r.documentNumber = "V-0042";
    // The 1000 returned brings the net down from 7500 to 6500, and the true flag prints as
    // "(abîmé)".
    r.returns = { { QDateTime(QDate(2026, 3, 3), QTime(10, 0)), "Échange", 1000, { { "Savon", 1, true } } } };
    r.netTotal = 6500;
    return r;
}

} // namespace

class TestReceiptText : public QObject
{
    Q_OBJECT
private slots:
    void saleWithCreditAndReturn()
    {
        const QString rule(30, '-');
        const QString expected = "Boutique Éclat\n"
                                 "N° V-0042\n"
                                 "02/03/2026 09:05\n"
            + rule
            + "\n"
              ">> Épicerie\n"
              "Riz : 7 000 FCFA\n"
              "   2 × 3 500 FCFA\n"
              ">> Hygiène\n"
              "Savon : 1 000 FCFA\n"
            + rule
            + "\n"
              "Sous-total : 8 000 FCFA\n"
              "Remise : -500 FCFA\n"
              "Total : 7 500 FCFA\n"
              "\n"
              "Espèces : 5 000 FCFA\n"
              "   Référence : T-1\n"
              "Crédit : 2 500 FCFA\n"
              "BON : 0 FCFA\n"
              "\n"
              "Vente à crédit\n"
              "Client : Awa\n"
              "Reste dû : 2 500 FCFA\n"
              "\n"
            + rule
            + "\n"
              "ARTICLES RAPPORTÉS\n"
              "03/03/2026 · Échange : 1 000 FCFA\n"
              "   1 x Savon (abîmé)\n"
              "Net encaissé : 6 500 FCFA\n"
              "\n"
              "Merci de votre visite et à bientôt\n";
        QCOMPARE(formatReceiptText(sale()), expected);
    }

    void unpaidNote()
    {
        ReceiptData r = sale();
        r.unpaidNote = true;
        // The outer spaces must be gone from the title, which expects "— Table 4" with nothing
        // after it.
        r.unpaidNoteLabel = " Table 4 ";
        r.payments.clear();
        r.returns.clear();
        r.documentNumber.reset();
        const QStringList lines = formatReceiptText(r).split('\n');
        QCOMPARE(lines[1], "NOTE À PAYER — Table 4");
        // QStringList::contains compares whole elements, so this matches a complete line and not a
        // fragment.
        QVERIFY(lines.contains("Total à payer : 7 500 FCFA"));
        QVERIFY(lines.contains("Non encaissée : ce document n’est pas un reçu."));
        QVERIFY(!lines.contains("Vente à crédit"));
    }
};

QUARNET_GUILESS_TEST(TestReceiptText)

} // namespace tst_receipt_text

#include "tst_receipt_text.moc"
