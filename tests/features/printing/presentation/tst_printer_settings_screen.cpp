/*
 * Drives the printer settings screen by clicking named widgets, with a fake Bluetooth/USB gateway
 * behind it and a fake receipt printer listening on a loopback port. Each test builds its own
 * Fixture, which opens the database and swaps the gateway before the screen is created, then
 * returns once the screen has loaded. Clicks start asynchronous work, so tests first wait on the
 * screen's state, the snack bar or the printer, then settle the harness before they look for
 * widgets or colours.
 */
#include "design/app_theme.h"
#include "fake_printers.h"
#include "features/printing/data/printing_providers.h"
#include "features/printing/domain/receipt_escpos.h"
#include "features/printing/presentation/printer_settings_screen.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_printer_settings_screen {

namespace {

struct Fixture
{
    explicit Fixture(std::optional<QString> scanError = std::nullopt) : harness(QSize(1280, 900), t.clock)
    {
        db.open();
        // The override comes before the screen is built from the same container, so the screen
        // finds the fake. scanError is captured by value because the factory runs later, when the
        // provider is read.
        t.container.overrideWith(bleUsbPrinterGatewayProvider, [scanError](ProviderContainer&) {
            auto gateway = std::make_unique<FakeBleUsbPrinterGateway>();
            gateway->scanError = scanError;
            return gateway;
        });
        harness.show(new QLabel("Réglages"));
        screen = new PrinterSettingsScreen(t.container);
        harness.navigator()->push(screen);
        // The reads may end before the screen is even pushed: wait on the state, not on a signal.
        QTRY_VERIFY(!screen->isLoading());
        harness.settle();
    }
    FakeBleUsbPrinterGateway& ble()
    {
        // The cast holds only because the constructor overrode this provider with a
        // FakeBleUsbPrinterGateway.
        return static_cast<FakeBleUsbPrinterGateway&>(t.container.read(bleUsbPrinterGatewayProvider));
    }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }
    void network(const QString& ip, const QString& port)
    {
        // A test may call this several times, so the reveal button is clicked only while the
        // address field is absent. The function returns right after the last click: the caller
        // waits for the outcome.
        if (!harness.find("imprimante-ip"))
            harness.click("imprimante-reseau-afficher");
        harness.settle();
        harness.find<TextFormField>("imprimante-ip")->edit()->setText(ip);
        harness.find<TextFormField>("imprimante-port")->edit()->setText(port);
        harness.click("imprimante-reseau-utiliser");
    }

    TemporaryDatabase db;
    // Must stay above harness, whose constructor takes t.clock. That shared clock is also what
    // lets a test advance the screen's time without real waiting.
    TestContainer t;
    ScreenHarness harness;
    FakeReceiptPrinter printer;
    QPointer<PrinterSettingsScreen> screen;
};

// The colour a paper-width button is filled with, just inside its top edge.
QColor fill(QWidget* button)
{
    const QImage image = button->grab().toImage();
    return image.pixelColor(image.width() / 2, 4);
}

} // namespace

class TestPrinterSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    void networkPrinterChosenThenTestTicketReachesIt()
    {
        Fixture f;
        QVERIFY(f.harness.shows("Aucune imprimante enregistrée pour le moment"));
        QVERIFY(!f.harness.find("reglages-ticket"));
        // Three inputs are refused: a blank address, a port above 65535, and a port that is not
        // wholly digits. None of them may leave a printer remembered.
        f.network("   ", "9100");
        QCOMPARE(f.snackBar(), "Adresse IP ou port invalide.");
        f.network("127.0.0.1", "70000");
        QCOMPARE(f.snackBar(), "Adresse IP ou port invalide.");
        f.network("127.0.0.1", "91a");
        QCOMPARE(f.snackBar(), "Adresse IP ou port invalide.");
        QVERIFY(!f.screen->remembered());

        f.network("127.0.0.1", QString::number(f.printer.port()));
        QTRY_VERIFY(f.screen->remembered());
        f.harness.settle();
        QVERIFY(f.harness.find("reglages-ticket"));
        // The chosen width is the one painted filled.
        QCOMPARE(fill(f.harness.find("papier-80")), AppColors::primary);
        QVERIFY(fill(f.harness.find("papier-58")) != AppColors::primary);
        f.harness.click("papier-58");
        // The setting changes first and the buttons are repainted afterwards, hence the settle
        // before their pixels are read.
        QTRY_COMPARE(f.screen->settings().paperMm, 58);
        f.harness.settle();
        QCOMPARE(fill(f.harness.find("papier-58")), AppColors::primary);
        QVERIFY(fill(f.harness.find("papier-80")) != AppColors::primary);
        f.harness.click("ticket-essai");
        QTRY_COMPARE(f.snackBar(), "Ticket d’essai envoyé. Regardez le papier.");
        // The expected ticket is built for 58 mm, so this also proves that the width chosen on
        // screen reaches the printed bytes.
        QTRY_COMPARE(f.printer.received(), formatTestTicketEscPos(false, PaperSize::mm58));

        f.harness.click("imprimante-oublier");
        QTRY_VERIFY(!f.screen->remembered());
        f.harness.settle();
        QVERIFY(!f.harness.find("reglages-ticket"));
    }

    // The test ticket and the drawer test say what the printer reports, and send it nothing.
    void stoppedPrinterTellsWhy()
    {
        Fixture f;
        f.printer.offlineCause = 0x16; // cover open
        f.network("127.0.0.1", QString::number(f.printer.port()));
        QTRY_VERIFY(f.screen->remembered());
        f.harness.settle();
        const QString coverOpen = "Le capot de l'imprimante est ouvert. Fermez-le, puis réessayez.";
        f.harness.click("ticket-essai");
        QTRY_COMPARE(f.snackBar(), coverOpen);
        // Both tests end in the same message. Hiding the first one keeps it from satisfying the
        // comparison made after the drawer test.
        f.harness.navigator()->hideCurrentSnackBar();
        f.harness.click("tester-tiroir");
        QTRY_COMPARE(f.printer.connections(), 2);
        QTRY_COMPARE(f.snackBar(), coverOpen);
        QCOMPARE(f.printer.received(), QByteArray());
    }

    void searchHintAfterTwelveSecondsAndFoundPrinter()
    {
        Fixture f;
        QVERIFY(f.harness.shows("Recherche en cours…"));
        f.t.clock.advance(PrinterSettingsScreen::nothingFoundAfterMs);
        f.harness.settle();
        QVERIFY(f.harness.shows("Toujours rien."));
        QVERIFY(f.harness.find("recherche-relancer"));
        // The name is left unset, so the list and the confirmation both fall back to the address.
        ScannedPrinter found;
        found.connectionType = ScannedPrinter::Type::ble;
        found.address = "AA:BB";
        f.ble().announce({ found });
        f.harness.settle();
        QVERIFY(!f.harness.shows("Toujours rien."));
        QVERIFY(f.harness.shows("AA:BB"));
        f.harness.click("imprimante-utiliser");
        QTRY_COMPARE(f.snackBar(), "Imprimante « AA:BB » enregistrée.");
    }

    void bluetoothOff()
    {
        // The gateway's English error text must come out as the French advice, and must not be
        // mistaken for a search that merely found nothing.
        Fixture f(QStringLiteral("Bluetooth is turned off"));
        QTRY_VERIFY(
            f.harness.shows("Le Bluetooth est éteint. Activez-le sur le téléphone, puis relancez la recherche."));
        QVERIFY(f.harness.find("recherche-relancer"));
        QVERIFY(!f.harness.shows("Toujours rien."));
    }
};

QUARNET_TEST(TestPrinterSettingsScreen)

} // namespace tst_printer_settings_screen

#include "tst_printer_settings_screen.moc"
