/*
 * Prints real PDF bytes through a fake print dialog that sets the printer to write a PDF file,
 * then reads that file back. The documents are pages of plain colour, so the colour at the middle
 * of a printed page tells which source page it came from, and the width of the colour tells its
 * scale. Cancelled and unreadable documents are checked by the answer and by how many dialogs
 * opened.
 */
#include "core/providers/provider_container.h"
#include "core/sharing/file_saving.h"
#include "fake_file_dialogs.h"
#include "file_bytes.h"
#include "pdf_reader.h"
#include "shared/sharing/imprimer_pdf.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_imprimer_pdf {

namespace {

// A document whose pages are each filled with one colour, at the given size in millimetres.
QByteArray colouredPages(const QList<QColor>& colours, const QSizeF& millimetres = QSizeF(210, 297))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(millimetres, QPageSize::Millimeter));
    // Without margins the writer's width and height cover the whole sheet, so the colour reaches
    // the edges and its printed width is the page's width.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (qsizetype i = 0; i < colours.size(); ++i) {
        // The writer starts with a first page of its own; asking for one before the first colour
        // would leave a blank page in front.
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), colours.at(i));
    }
    // Ending the painter is what completes the PDF in the buffer. Returning the bytes before that
    // would give a truncated document.
    painter.end();
    return bytes;
}

bool near(const QColor& a, const QColor& b)
{
    // Rendering can shift a colour a little, so each channel may differ by up to 39 out of 255.
    // Pure red, green and blue differ by 255 on two channels and are never confused.
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// How many pixels of a row of the picture have the colour.
int widthOfColour(const QImage& picture, int y, const QColor& colour)
{
    int count = 0;
    for (int x = 0; x < picture.width(); ++x)
        count += near(picture.pixelColor(x, y), colour) ? 1 : 0;
    return count;
}

} // namespace

class TestImprimerPdf : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // The user prints to a PDF file, optionally a range of pages.
    QString printToFile(FakeFileDialogs& dialogs, const QString& name, int from = 0, int to = 0)
    {
        // Answers the path at once, though the file exists only after a print. The path and range
        // are copied into the answer, which runs later, when the dialog is asked for.
        const QString output = m_folder.filePath(name);
        dialogs.answerPrintWith([output, from, to](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            // Pages count from 1, so 0 stands for no range and the printer keeps its default of
            // all pages.
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return true;
        });
        return output;
    }

private slots:
    void aCancelledPrintAnswersFalse()
    {
        FakeFileDialogs dialogs;
        QWidget screen;
        const PdfPrintResult outcome
            = await(imprimerPdf(colouredPages({ Qt::red, Qt::blue }), QStringLiteral("Facture"), &screen));
        QVERIFY(!outcome.printed);
        // A cancelled print has nothing to tell the user: no message at all, not an empty one.
        QVERIFY(!printedFileMessage(outcome));
        QCOMPARE(dialogs.openedCount(), 1);
        QCOMPARE(dialogs.printPageCount(), 2);
        QCOMPARE(dialogs.lastParent(), &screen);
    }

    void theContainerOffersOnePrinterThatOpensTheDialog()
    {
        FakeFileDialogs dialogs;
        const QString output = printToFile(dialogs, QStringLiteral("conteneur.pdf"));
        ProviderContainer container;
        PdfPrinter& printer = container.read(pdfPrinterProvider);
        // Two reads give the same object, so callers of one container share a single printer.
        QCOMPARE(&container.read(pdfPrinterProvider), &printer);
        QCOMPARE(await(printer(colouredPages({ Qt::red }), QStringLiteral("Bon de commande"))).printed, true);
        QCOMPARE(dialogs.openedCount(), 1);
        QCOMPARE(PdfReader(fileBytes(output)).info(QStringLiteral("Title")), QStringLiteral("Bon de commande"));
    }

    void printingRendersEachPageOntoThePrinter()
    {
        FakeFileDialogs dialogs;
        const QString output = printToFile(dialogs, QStringLiteral("tout.pdf"));

        const PdfPrintResult outcome
            = await(imprimerPdf(colouredPages({ Qt::red, Qt::blue }), QStringLiteral("Facture FAC-7")));
        QVERIFY(outcome.printed);
        // Printed into a file: where it went is said as a save says it.
        QCOMPARE(outcome.file, output);
        // Compared with the text built for a saved file, so both wordings stay the same when one
        // is changed.
        QCOMPARE(printedFileMessage(outcome), messageEnregistrement(output));

        const PdfReader printed(fileBytes(output));
        QVERIFY(printed.isValid());
        QCOMPARE(printed.pageCount(), 2);
        QCOMPARE(printed.info(QStringLiteral("Title")), QStringLiteral("Facture FAC-7"));
        const QImage first = printed.render(0, 36);
        const QImage second = printed.render(1, 36);
        // The middle of the sheet is clear of any margin the printer leaves. Page numbers given to
        // render() count from 0, unlike those of a print range.
        const QPoint middle(first.width() / 2, first.height() / 2);
        QVERIFY(near(first.pixelColor(middle), Qt::red));
        QVERIFY(near(second.pixelColor(middle), Qt::blue));
    }

    void printsOnlyTheChosenPages()
    {
        FakeFileDialogs dialogs;
        // From page 2 to page 2: of red, blue and green only the blue page must come out.
        const QString output = printToFile(dialogs, QStringLiteral("page2.pdf"), 2, 2);

        QCOMPARE(
            await(imprimerPdf(colouredPages({ Qt::red, Qt::blue, Qt::green }), QStringLiteral("Bilan"))).printed, true);

        const PdfReader printed(fileBytes(output));
        QCOMPARE(printed.pageCount(), 1);
        const QImage page = printed.render(0, 36);
        QVERIFY(near(page.pixelColor(page.width() / 2, page.height() / 2), Qt::blue));
    }

    void aNarrowReceiptKeepsItsSizeOnLargerPaper()
    {
        FakeFileDialogs dialogs;
        const QString output = printToFile(dialogs, QStringLiteral("ticket.pdf"));

        QCOMPARE(
            await(imprimerPdf(colouredPages({ Qt::red }, QSizeF(80, 150)), QStringLiteral("Ticket"))).printed, true);

        const PdfReader printed(fileBytes(output));
        QCOMPARE(printed.pageCount(), 1);
        const QImage page = printed.render(0, 72); // one pixel per point
        // 80 mm / 25.4 mm per inch * 72 points per inch = 226.8, rounded to 227 pixels at this
        // resolution.
        const int receiptWidth = qRound(80 / 25.4 * 72);
        // Makes sure the paper is more than twice as wide as the receipt; on paper of the
        // receipt's own width, a print stretched to fit would pass unseen.
        QVERIFY(page.width() > 2 * receiptWidth);
        // Counts red pixels along one row, wherever the receipt lies across it. Three pixels are
        // allowed for rounding and softened edges.
        QVERIFY(qAbs(widthOfColour(page, page.height() / 4, Qt::red) - receiptWidth) <= 3);
    }

    void unreadableBytesFailBeforeTheDialog()
    {
        FakeFileDialogs dialogs;
        const std::exception_ptr failure = failureOf(imprimerPdf("pas un PDF", QStringLiteral("Étiquettes")));
        QCOMPARE(messageOf(failure),
            QStringLiteral("Le document « Étiquettes » ne peut pas être imprimé : il est illisible."));
        // The document is read before the user is asked anything, so no dialog opens for one that
        // cannot be printed.
        QCOMPARE(dialogs.openedCount(), 0);
    }
};

QUARNET_TEST(TestImprimerPdf)

} // namespace tst_imprimer_pdf

#include "tst_imprimer_pdf.moc"
