/*
 * Checks the header placed on a shop's documents in its two forms, the widget and the PDF block,
 * which must carry the same lines: name, details that are set, date and barcode. The widget tests
 * look at its labels and child widgets, and follow the logo from request to arrival or failure.
 * The PDF test renders a page, then reads back both its text and the bars drawn on it.
 */
#include "barcode_reader.h"
#include "boutique_de_test.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "features/shop/domain/shop_document_header_block.h"
#include "features/shop/presentation/shop_document_header.h"
#include "image_samples.h"
#include "pdf_reader.h"
#include "shared/widgets/document_barcode.h"
#include "signed_in_screen_fixture.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_shop_document_header {

namespace {

// Among the optional details only the tax identifier is filled in. `hasLogo` is what makes the
// widget ask the server for an image; with false it sends nothing.
Shop shop(bool hasLogo = false)
{
    Shop s = deLOrganisation(boutiqueNommee("s1", "Boutique Akwa"));
    s.timeZone = "Africa/Douala";
    s.hasLogo = hasLogo;
    s.taxId = "M0123456789";
    return s;
}

// Day and month differ and every part needs a leading zero, so "07/03/2025 08:05" reveals both a
// swapped order and missing padding.
const QDateTime when(QDate(2025, 3, 7), QTime(8, 5));
const QString logoPath = "/api/organizations/org-1/shops/s1/logo";

QByteArray png()
{
    return pngUni(QSize(80, 40), QColor(0x3D7A5C));
}

// Gathers the labels' texts in the order findChildren() returns them. Labels without text are
// skipped, but hidden ones with text are not, so a leftover line would be noticed.
QStringList shownLines(const QWidget* header)
{
    QStringList lines;
    for (const QLabel* label : header->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            lines << label->text();
    return lines;
}

} // namespace

class TestShopDocumentHeader : public QObject
{
    Q_OBJECT
private slots:
    void showsNameSetDetailsDateThenTheBarcode()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        ScreenHarness harness(QSize(800, 600), t.clock);
        auto* header = new ShopDocumentHeader(t.container, shop(), when, QStringLiteral("V-2025-0001"));
        harness.show(header);
        // Only the tax identifier is set: no empty line for the register number or the opening hours.
        QCOMPARE(shownLines(header), (QStringList { "Boutique Akwa", "M0123456789", "07/03/2025 08:05" }));
        QVERIFY(!harness.find("document-logo-zone"));
        QVERIFY(!harness.find("document-logo-chargement"));
        auto* barcode = header->findChild<DocumentBarcode*>();
        QVERIFY(barcode);
        QCOMPARE(*barcode->text(), "V-2025-0001");
        // The shop has no logo, so showing the header must not cause a single request.
        QCOMPARE(t.server.requests().size(), 0);

        // Without a document number there is no barcode widget at all, not an empty one.
        auto* plain = new ShopDocumentHeader(t.container, shop(), when);
        harness.show(plain);
        QVERIFY(!plain->findChild<DocumentBarcode*>());
    }

    void aLogoShowsTheBusyIndicatorUntilItArrivesAndAFailureShowsNothing()
    {
        SignedInScreenFixture f(true, QStringLiteral("OWNER"), QSize(800, 600));
        // The second of delay leaves time to see the busy indicator before the image replaces it.
        f.t.server.on("GET", logoPath, FakeResponse::bytes(png(), "image/png").delayed(1000));
        auto* header = new ShopDocumentHeader(f.t.container, shop(true), when);
        // Connected before the header is shown, so the end of the attempt cannot slip by. The
        // signal is expected after a success and after a failure alike.
        QSignalSpy ended(header, &ShopDocumentHeader::logoAttemptEnded);
        f.harness.show(header);
        QVERIFY(f.harness.find("document-logo-chargement"));
        QTRY_VERIFY(!ended.isEmpty());
        f.harness.settle();
        QVERIFY(!f.harness.find("document-logo-chargement"));
        QVERIFY(f.harness.find("document-logo"));
        QCOMPARE(f.t.server.count("GET", logoPath), 1);

        f.t.server.on("GET", logoPath, FakeResponse::json(QJsonObject { { "message", "Aucun logo" } }, 404));
        auto* failed = new ShopDocumentHeader(f.t.container, shop(true), when);
        QSignalSpy failedEnded(failed, &ShopDocumentHeader::logoAttemptEnded);
        f.harness.show(failed);
        QTRY_VERIFY(!failedEnded.isEmpty());
        f.harness.settle();
        // Searches inside the second header only, so the logo found by the first one cannot
        // disturb the check.
        QVERIFY(!failed->findChild<QWidget*>("document-logo"));
        QVERIFY(!failed->findChild<QWidget*>("document-logo-chargement"));
        // The zone still exists after a failure, but hidden, so it takes no room in the header.
        QVERIFY(!failed->findChild<QWidget*>("document-logo-zone")->isVisible());
    }

    void thePdfBlockCarriesTheSameLinesAndAReadableBarcode()
    {
        pdf::PdfDocument document("Ticket");
        // Puts two headers on one page: the first with a logo and a number that fits a barcode,
        // the second with a number holding "ç" and "✓".
        document.add({ pdf::PageFormat::a4({ 36, 36, 36, 36 }),
            pdf::column({ shopDocumentHeaderBlock(shop(), when, QStringLiteral("V-2025-0001"), png()),
                shopDocumentHeaderBlock(shop(), when, QStringLiteral("Reçu ✓")) }) });
        PdfReader reader(document.render());
        QVERIFY(reader.isValid());
        const QString text = reader.text(0);
        QVERIFY(text.contains("Boutique Akwa"));
        QVERIFY(text.contains("M0123456789"));
        QVERIFY(text.contains("07/03/2025 08:05"));
        // The number is letter-spaced: readers see its letters one by one.
        QVERIFY(reader.compactText(0).contains("V-2025-0001"));
        // A number that Code 128 cannot hold is written, without bars.
        QVERIFY(reader.compactText(0).contains("Reçu✓"));
        const QList<DecodedSymbol> symbols = decodeSymbols(reader.render(0, 200));
        // Two numbers are written but one symbol is decoded, which shows that the second header
        // drew no bars.
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols[0].data, "V-2025-0001");
    }
};

QUARNET_TEST(TestShopDocumentHeader)

} // namespace tst_shop_document_header

#include "tst_shop_document_header.moc"
