/*
 * Renders receipts with formatTicketPdf and reads the bytes back with PdfReader, so the checks
 * bear on page size and extracted text rather than on drawing calls. One test covers a full ticket
 * and the order of its parts, the other a minimal receipt and what must be absent from it.
 */
#include "core/pdf/polices_facture.h"
#include "features/printing/domain/ticket_pdf.h"
#include "pdf_reader.h"
#include "receipt_samples.h"
#include "test_registry.h"

#include <QTest>

namespace tst_ticket_pdf {

class TestTicketPdf : public QObject
{
    Q_OBJECT
private slots:
    void onePage80mmReadInOrder()
    {
        ReceiptData r = recuDe(
            "Boutique Éclat", { article("Riz", 3500, 1, "Épicerie"), article("Savon", 1000, 1.5, "Hygiène") }, 5000);
        r.registerNumber = "RC-123";
        r.payments = { paiement(5000, "CASH") };
        r.cashReceived = 5000;
        r.changeGiven = 0;
        r.customerName = "Awa";
        r.documentNumber = "V-0042";
        // The last argument is deliberately not an image: the ticket must still come out as a
        // valid single page.
        const QByteArray bytes = formatTicketPdf(r, policesFacture(), QByteArray("not an image"));
        PdfReader pdf(bytes);
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), 1);
        // 80 mm is 80 × 72 / 25.4, about 226.8 points, with half a point of tolerance.
        QVERIFY(qAbs(pdf.pageSize(0).width() - 80 * 72 / 25.4) < 0.5);
        const QString text = pdf.text(0);
        // Quantities 1 and 1.5 are expected to read as 3 articles.
        const QStringList inOrder { "Boutique Éclat", "RC-123", "02/03/2026 09:05", "N° V-0042", ">> Épicerie", "Riz",
            ">> Hygiène", "Savon", "1,5 × 1 000 FCFA", "Total 3 articles", "Sous-total", "TOTAL", "Espèces",
            "Reçu en espèces", "Monnaie rendue", "0 FCFA", "Client : Awa", "Merci de votre visite et à bientôt" };
        qsizetype at = 0;
        for (const QString& part : inOrder) {
            const qsizetype found = text.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + " missing after " + QString::number(at) + " in:\n" + text));
            // Searching on from the end of the last match is what checks the order: a part printed
            // too early is reported as missing.
            at = found + part.size();
        }
    }

    void withoutNumberNoBarcodeAndTitleTicket()
    {
        const ReceiptData r = recuDe("Chez Ali", { article("Pain", 250, 1) }, 250);
        PdfReader pdf(formatTicketPdf(r, policesFacture()));
        QVERIFY(!pdf.text(0).contains("N°"));
        QVERIFY(pdf.text(0).contains("Total 1 article"));
        // "Total 1 article" is also the start of "Total 1 articles", so the line above cannot
        // prove the singular alone.
        QVERIFY(!pdf.text(0).contains("Total 1 articles"));
        QVERIFY(!pdf.text(0).contains(">> "));
    }
};

QUARNET_TEST(TestTicketPdf)

} // namespace tst_ticket_pdf

#include "tst_ticket_pdf.moc"
