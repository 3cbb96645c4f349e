/*
 * Checks the PDF, share and print buttons on a supplier's order page and invoice page. Page sets
 * up the container, a fake printer and the harness, then open() pushes a screen and finds its
 * BoutonsDeDocument, whose signals tell when an action has ended. The result is then checked where
 * it lands: the saved file, the link handed to the desktop, the bytes received by the printer, and
 * the snack bar message.
 */
#include "../data/supplier_fixture.h"
#include "../domain/document_fixture.h"
#include "core/sharing/file_saving.h"
#include "fake_printers.h"
#include "features/printing/data/printing_providers.h"
#include "features/printing/presentation/printer_settings_screen.h"
#include "features/supplier/domain/supplier_document_text.h"
#include "features/supplier/presentation/boutons_de_document.h"
#include "features/supplier/presentation/supplier_invoice_detail_screen.h"
#include "features/supplier/presentation/supplier_order_detail_screen.h"
#include "pdf_reader.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "temporary_home.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QUrlQuery>

namespace tst_supplier_document_buttons {

using namespace supplier_fixture;

namespace {

using namespace document_fixture;

// The slash is deliberate: it cannot stand in a file name, but must still appear in the document
// itself.
Supplier etsAB()
{
    return fournisseur("Ets A/B");
}

// Built anew at each call, like the invoice below. The tests compare one copy with another shown
// on screen, and take the file name from its createdAt, so the fixture must return the same date
// each time.
SupplierOrder bonDeCommande()
{
    return commande({ ligne("Ciment", 3, 1500) });
}

SupplierInvoice factureDue()
{
    return facture(1000, "XAF");
}

// A supplier's order or invoice page over a plain page, with a printer remembered or not.
struct Page
{
    explicit Page(bool printer = true) : f(false), harness(QSize(1000, 1200), f.t.clock)
    {
        // The gateway is replaced before any screen is created, so that the pages find the fake
        // one and not the machine's Bluetooth or USB.
        f.t.container.overrideWith(bleUsbPrinterGatewayProvider,
            [](ProviderContainer&) { return std::make_unique<FakeBleUsbPrinterGateway>(); });
        // The fake printer is remembered as a network printer on the local machine, at the port it
        // listens on. With false no printer is remembered, which is the case where the settings
        // must open.
        if (printer)
            await(
                f.t.container.read(printerRepositoryProvider).rememberNetworkPrinter("127.0.0.1", fakePrinter.port()));
        harness.show(new QLabel("Fiche"));
    }
    // Must run before buttons is used, as it is null until then. The buttons are looked up on the
    // top page after settling, once the screen is in place.
    void open(QWidget* screen)
    {
        harness.pushKeepingResult(screen, result, &closed);
        harness.settle();
        buttons = harness.navigator()->top()->findChild<BoutonsDeDocument*>();
        QVERIFY(buttons);
    }
    QString snack() const { return harness.navigator()->snackBars()->currentMessage(); }

    Fixture f;
    FakeReceiptPrinter fakePrinter;
    ScreenHarness harness;
    BoutonsDeDocument* buttons = nullptr;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

} // namespace

class TestSupplierDocumentButtons : public QObject
{
    Q_OBJECT

    TemporaryHome m_home;

private slots:
    void initTestCase()
    {
        // The downloads folder lives in a temporary home for the run.
        QVERIFY(m_home.enter());
    }

    void orderPdfIsSavedUnderTheSuppliersName()
    {
        Page p;
        p.open(new SupplierOrderDetailScreen(p.f.t.container, boutique(), etsAB(), bonDeCommande()));
        // The name is made of the document kind, the supplier and the creation time in
        // milliseconds. The slash of "Ets A/B" becomes an underscore, since it would otherwise
        // name a folder.
        const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/commande-Ets A_B-"
            + QString::number(bonDeCommande().createdAt.toMSecsSinceEpoch()) + ".pdf";
        // A file left by an earlier save would let the test pass without anything being written.
        QFile::remove(path);
        QVERIFY(p.harness.clickAndWait("document-pdf", p.buttons, &BoutonsDeDocument::pdfTermine));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const PdfReader pdf(file.readAll());
        // The text is compared without its blanks, as the spacing read back from a PDF depends on
        // how the words were placed. The supplier's name keeps its slash here, unlike in the file
        // name.
        QVERIFY(pdf.compactText(0).contains("BONDECOMMANDE"));
        QVERIFY(pdf.compactText(0).contains("EtsA/B"));
        QCOMPARE(p.snack(), messageEnregistrement(QDir::toNativeSeparators(path)));
        QVERIFY(p.snack().startsWith("Enregistré dans "));
    }

    void invoicePdfIsSavedToo()
    {
        Page p;
        p.open(new SupplierInvoiceDetailScreen(p.f.t.container, boutique(), etsAB(), factureDue()));
        const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/facture-Ets A_B-"
            + QString::number(factureDue().createdAt.toMSecsSinceEpoch()) + ".pdf";
        QVERIFY(p.harness.clickAndWait("document-pdf", p.buttons, &BoutonsDeDocument::pdfTermine));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY(PdfReader(file.readAll()).compactText(0).contains("FACTUREFOURNISSEUR"));
    }

    void textGoesThroughTheShareSheet()
    {
        Page p;
        p.open(new SupplierOrderDetailScreen(p.f.t.container, boutique(), etsAB(), bonDeCommande()));
        QVERIFY(p.harness.click("document-partager"));
        QTRY_VERIFY(p.harness.find("partage-email"));
        QVERIFY(p.harness.clickAndWait("partage-email", p.buttons, &BoutonsDeDocument::partageTermine));
        // One click gives one link. Its subject and body are decoded before comparing, so the
        // accents, the dash and the line breaks are checked as the reader will see them.
        QCOMPARE(p.f.t.links.links.size(), 1);
        const QUrlQuery query(p.f.t.links.links.first());
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Commande — Ets A/B"));
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded),
            formatSupplierOrderText(bonDeCommande(), boutique(), etsAB()));
        // A share that works says nothing; only the failure below puts up a message.
        QVERIFY(p.snack().isEmpty());

        // A link the desktop cannot open.
        p.f.t.links.opens = false;
        QVERIFY(p.harness.click("document-partager"));
        QTRY_VERIFY(p.harness.find("partage-sms"));
        QVERIFY(p.harness.clickAndWait("partage-sms", p.buttons, &BoutonsDeDocument::partageTermine));
        QTRY_COMPARE(p.snack(), QStringLiteral("Impossible d'ouvrir le partage pour le moment."));
    }

    void printDeliversTheTicketsBytes()
    {
        Page p;
        p.open(new SupplierOrderDetailScreen(p.f.t.container, boutique(), etsAB(), bonDeCommande()));
        QVERIFY(p.harness.clickAndWait("document-imprimer", p.buttons, &BoutonsDeDocument::impressionTerminee));
        // No paper width has been saved yet, so the ticket is laid out for 80 mm. The bytes may
        // still be on their way when the signal comes, hence the comparison that retries.
        QTRY_COMPARE(p.fakePrinter.received(),
            formatSupplierOrderEscPos(false, bonDeCommande(), PaperSize::mm80, boutique(), etsAB()));
        QCOMPARE(p.snack(), QStringLiteral("Ticket envoyé. Regardez le papier."));

        // 58 mm paper when the setting says so.
        p.fakePrinter.clear();
        await(p.f.t.container.read(printerRepositoryProvider).savePaperWidth(58));
        QVERIFY(p.harness.clickAndWait("document-imprimer", p.buttons, &BoutonsDeDocument::impressionTerminee));
        QTRY_COMPARE(p.fakePrinter.received(),
            formatSupplierOrderEscPos(false, bonDeCommande(), PaperSize::mm58, boutique(), etsAB()));
    }

    void failingPrinterIsReported()
    {
        Page p;
        // A port where nothing listens refuses at once.
        await(p.f.t.container.read(printerRepositoryProvider).rememberNetworkPrinter("127.0.0.1", 1));
        p.open(new SupplierInvoiceDetailScreen(p.f.t.container, boutique(), etsAB(), factureDue()));
        QVERIFY(p.harness.clickAndWait("document-imprimer", p.buttons, &BoutonsDeDocument::impressionTerminee));
        QTRY_COMPARE(p.snack(), QStringLiteral("Impossible d'imprimer pour le moment."));
    }

    void noPrinterOpensTheSettingsAndPrintsNothing()
    {
        Page p(false);
        p.open(new SupplierInvoiceDetailScreen(p.f.t.container, boutique(), etsAB(), factureDue()));
        QVERIFY(p.harness.click("document-imprimer"));
        // The settings page must be on top, and the fake printer, though listening, must not have
        // been contacted.
        QTRY_VERIFY(qobject_cast<PrinterSettingsScreen*>(p.harness.navigator()->top()));
        QCOMPARE(p.fakePrinter.connections(), 0);
    }
};

QUARNET_TEST(TestSupplierDocumentButtons)

} // namespace tst_supplier_document_buttons

#include "tst_supplier_document_buttons.moc"
