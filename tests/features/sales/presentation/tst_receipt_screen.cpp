/*
 * Drives the receipt screen shown after a sale against a fake receipt printer listening on a local
 * port, and checks the cash drawer pulse, the printed ticket, the failure messages, the receipt
 * contents and the PDF. A Fixture stores the printer choice and the drawer setting, pushes the
 * screen and hands over once the drawer check is done. Tests then click buttons by name, wait for
 * the screen's signals and compare what the printer recorded with the snack bar text. The settings
 * must be saved before the screen is built, because the drawer check runs on opening. Fixtures are
 * built anew in each test, while the temporary home is shared.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "core/sharing/file_saving.h"
#include "fake_printers.h"
#include "features/printing/data/printing_providers.h"
#include "features/printing/domain/receipt_escpos.h"
#include "features/printing/presentation/printer_settings_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "pdf_reader.h"
#include "receipt_samples.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "temporary_database.h"
#include "temporary_home.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace tst_receipt_screen {

namespace {

Shop boutique()
{
    Shop shop = deLOrganisation(boutiqueNommee("shop-1", "Chez Awa"));
    shop.registerNumber = "Akwa, Douala — 690 00 00 00";
    return shop;
}

// Sets just the payments; customer, cash received and change keep their defaults, so a test that
// needs them fills them in afterwards.
PaymentRecord payeEn(const QList<SalePayment>& payments)
{
    PaymentRecord record;
    record.payments = payments;
    return record;
}

// Member order matters: the harness takes the container's clock, so the container is declared
// first, and on destruction the harness goes before the printer, the container and the database.
struct Fixture
{
    Fixture(const PaymentRecord& payment, bool drawer = true, bool printer = true,
        QList<CartLine> lines = { article("Riz 5 kg", 3500, 2, "Épicerie"), article("Savon", 1000, 1, "Hygiène") },
        QSize size = QSize(1000, 1200), quint8 offlineCause = 0x12)
        : harness(size, t.clock)
    {
        db.open();
        fakePrinter.offlineCause = offlineCause;
        // The Bluetooth and USB gateway is replaced before the repository is first read, so that a
        // repository built from it gets the fake and no real device is searched for.
        t.container.overrideWith(bleUsbPrinterGatewayProvider,
            [](ProviderContainer&) { return std::make_unique<FakeBleUsbPrinterGateway>(); });
        PrinterRepository& printers = t.container.read(printerRepositoryProvider);
        // With printer set to false no address is remembered, which is the state that sends the
        // print button to the printer settings.
        if (printer)
            await(printers.rememberNetworkPrinter("127.0.0.1", fakePrinter.port()));
        await(printers.saveOpenDrawer(drawer));
        receipt
            = recuDeLaVente(boutique(), lines, "PERCENTAGE", 10, payment, QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
        // A plain page underneath gives the receipt something to return to when it closes.
        harness.show(new QLabel("Caisse"));
        screen = new ReceiptScreen(t.container, boutique(), receipt);
        harness.pushKeepingResult(screen, result, &closed);
        // The drawer check runs asynchronously. Waiting for its end lets a test count connections
        // without racing it.
        QTRY_VERIFY(screen->drawerCheckDone());
        harness.settle();
    }
    // Printing and PDF export end after the click returns, so the signal that marks their end is
    // passed in and waited for before anything is compared.
    template <typename Signal> void clickAndWait(const QString& name, Signal signal)
    {
        QVERIFY(harness.clickAndWait(name, screen.data(), signal));
    }

    TemporaryDatabase db;
    TestContainer t;
    FakeReceiptPrinter fakePrinter;
    ScreenHarness harness;
    ReceiptData receipt;
    // A QPointer turns null when the screen is deleted, so a closed receipt cannot leave a
    // dangling pointer here.
    QPointer<ReceiptScreen> screen;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

} // namespace

class TestReceiptScreen : public QObject
{
    Q_OBJECT

    TemporaryHome m_home;

private slots:
    // Qt Test runs this before the other slots, and skips them if it fails, so no ticket is
    // written to the real downloads folder.
    void initTestCase()
    {
        // The downloads folder lives in a temporary home for the run.
        QVERIFY(m_home.enter());
    }

    // A mixed payment is enough: 5000 in cash beside 2700 in mobile money still opens the drawer.
    void cashSaleKicksTheDrawerOnceThenPrintsOnlyWhenAsked()
    {
        Fixture f(payeEn({ paiement(5000, "CASH"), paiement(2700, "MOBILE_MONEY", QString("MP-7")) }));
        QTRY_COMPARE(f.fakePrinter.received(), PrinterRepository::drawerPulse);
        // A second pulse would come a little later, so the count is read after a short pause
        // rather than as soon as the first pulse arrives.
        QTest::qWait(50);
        QCOMPARE(f.fakePrinter.connections(), 1);

        f.clickAndWait("ticket-imprimer", &ReceiptScreen::printFinished);
        const QByteArray expected = formatReceiptEscPos(f.receipt, false, PaperSize::mm80);
        // received() accumulates over connections. Pulse followed by ticket, and nothing else,
        // shows that printing did not send the pulse again.
        QTRY_COMPARE(f.fakePrinter.received(), PrinterRepository::drawerPulse + expected);
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(), "Ticket envoyé. Regardez le papier.");

        f.harness.click("ticket-terminer");
        QTRY_VERIFY(f.closed);
    }

    void noPulseWithoutCashOrWithoutTheSetting_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("drawer");
        QTest::newRow("mobile money") << "MOBILE_MONEY" << true;
        QTest::newRow("card") << "CARD" << true;
        QTest::newRow("credit") << "CREDIT" << true;
        QTest::newRow("cash, setting off") << "CASH" << false;
    }

    void noPulseWithoutCashOrWithoutTheSetting()
    {
        QFETCH(QString, method);
        QFETCH(bool, drawer);
        Fixture f(payeEn({ paiement(7700, method) }), drawer);
        // An absence cannot be waited for, so time is given for a stray connection. Zero
        // connections means the printer was not even asked for its status.
        QTest::qWait(100);
        QCOMPARE(f.fakePrinter.connections(), 0);
    }

    void receiptShowsTheSaleAsTheCashierMadeIt()
    {
        PaymentRecord credit = payeEn({ paiement(2000, "CASH"), paiement(5700, "CREDIT") });
        credit.customer = Customer {};
        credit.customer->name = "Rose";
        credit.cashReceived = 2000;
        credit.changeGiven = 0;
        CartLine gros = article("Riz 5 kg", 3500, 10, "Épicerie");
        // The quantity of 10 just reaches the wholesale minimum of 10, so the line is priced at
        // 3000 instead of 3500: 10 × 3000 = 30000.
        gros.wholesaleUnitPrice = 3000;
        gros.wholesaleMinQuantity = 10;
        Fixture f(credit, false, true, { gros, article("Savon", 1000, 1, "Hygiène") });
        QVERIFY(f.harness.shows("Épicerie"));
        QVERIFY(f.harness.shows("Hygiène"));
        QVERIFY(f.harness.shows("10 × " + formatAmountExact(3000) + " FCFA"));
        QVERIFY(f.harness.shows(formatAmountExact(30000) + " FCFA"));
        QVERIFY(f.harness.shows("Remise (%)"));
        QVERIFY(f.harness.shows("Reçu en espèces"));
        // Change of 0 hides its line, while the cash received is still shown.
        QVERIFY(!f.harness.shows("Monnaie rendue"));
        QVERIFY(f.harness.shows("Vente à crédit"));
        QVERIFY(f.harness.shows("Client : Rose"));
        // The customer has a name and nothing more, so the labels for the phone and the due date
        // must be absent rather than followed by a blank.
        QVERIFY(!f.harness.shows("Téléphone : "));
        QVERIFY(!f.harness.shows("Échéance : "));
        QVERIFY(f.harness.shows("Reste dû : 5 700 FCFA"));
        QVERIFY(f.harness.shows("Merci de votre visite et à bientôt"));
        QVERIFY(f.harness.shows("02/03/2026 09:05"));
        // In a window 1000 wide, 290 on both sides leaves 420 for the receipt. At 400 wide, below,
        // the margin is 16 and leaves 368.
        QCOMPARE(f.screen->sideMargin(), 290);

        Fixture narrow(
            payeEn({ paiement(4500, "CARD") }), false, true, { article("Savon", 1000, 1, "Hygiène") }, QSize(400, 900));
        QCOMPARE(narrow.screen->sideMargin(), 16);
        QVERIFY(!narrow.harness.shows("Hygiène"));
    }

    // Without a printer, « Imprimer » opens its choice; once one is chosen, the ticket prints and the
    // receipt is back, with no second tap.
    void printWithoutPrinterOpensTheSettingsThenPrints()
    {
        Fixture f(payeEn({ paiement(7700, "CARD") }), false, false);
        QVERIFY(f.harness.click("ticket-imprimer"));
        QTRY_VERIFY(qobject_cast<PrinterSettingsScreen*>(f.harness.navigator()->top()));
        QCOMPARE(f.fakePrinter.connections(), 0);
        // The screen draws its choices again once its search for printers has answered: the network fields are
        // asked for until they stand.
        QTRY_VERIFY([&] {
            if (!f.harness.find<TextFormField>("imprimante-ip"))
                f.harness.click("imprimante-reseau-afficher");
            return f.harness.find<TextFormField>("imprimante-ip") && f.harness.find<TextFormField>("imprimante-port");
        }());
        // A late redraw can replace the fields, so they are looked up again after settling instead
        // of keeping pointers from the loop above.
        f.harness.settle();
        QVERIFY(f.harness.find<TextFormField>("imprimante-ip") && f.harness.find<TextFormField>("imprimante-port"));
        f.harness.find<TextFormField>("imprimante-ip")->edit()->setText("127.0.0.1");
        f.harness.find<TextFormField>("imprimante-port")->edit()->setText(QString::number(f.fakePrinter.port()));
        QVERIFY(f.harness.click("imprimante-reseau-utiliser"));
        QTRY_VERIFY(f.harness.navigator()->top() == f.screen.data());
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(), "Ticket envoyé. Regardez le papier.");
        QVERIFY(f.fakePrinter.connections() > 0);
    }

    void printerThatDoesNotAnswer()
    {
        Fixture f(payeEn({ paiement(7700, "CARD") }), false);
        f.fakePrinter.reading = false;
        // A port where nothing listens refuses at once.
        await(f.t.container.read(printerRepositoryProvider).rememberNetworkPrinter("127.0.0.1", 1));
        f.clickAndWait("ticket-imprimer", &ReceiptScreen::printFinished);
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(), "Impossible d'imprimer pour le moment.");
    }

    // A printer out of paper or with its cover open would keep the pulse and open the drawer once mended:
    // it is sent nothing, and "Imprimer" says why the ticket did not come out.
    void stoppedPrinterGetsNoPulseAndTellsWhy_data()
    {
        QTest::addColumn<int>("offlineCause");
        QTest::addColumn<QString>("message");
        QTest::newRow("paper out") << 0x32 << "L'imprimante n'a plus de papier. Remettez un rouleau, puis réessayez.";
        QTest::newRow("cover open") << 0x16 << "Le capot de l'imprimante est ouvert. Fermez-le, puis réessayez.";
    }
    void stoppedPrinterGetsNoPulseAndTellsWhy()
    {
        QFETCH(int, offlineCause);
        QFETCH(QString, message);
        Fixture f(payeEn({ paiement(7700, "CASH") }), true, true, { article("Savon", 1000, 1) }, QSize(1000, 1200),
            quint8(offlineCause));
        // Both status requests come from the drawer check at opening, before the print button is
        // touched.
        QTRY_COMPARE(f.fakePrinter.statusRequests(), 2);
        f.clickAndWait("ticket-imprimer", &ReceiptScreen::printFinished);
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(), message);
        QCOMPARE(f.fakePrinter.connections(), 2);
        // The status requests are counted apart from received(), so an empty buffer means that
        // neither pulse nor ticket was sent over the two connections.
        QCOMPARE(f.fakePrinter.received(), QByteArray());
    }

    void pdfTicketGoesToDownloads()
    {
        Fixture f(payeEn({ paiement(7700, "CASH") }), false);
        const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/ticket.pdf";
        // A ticket left by an earlier run would satisfy the existence check below, so it is
        // removed first; a missing file is no error here.
        QFile::remove(path);
        f.clickAndWait("ticket-pdf", &ReceiptScreen::pdfFinished);
        QVERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfReader pdf(file.readAll());
        QVERIFY(pdf.isValid());
        // The text is compared without spaces, so the check does not depend on how the PDF spaces
        // its words.
        QVERIFY(pdf.compactText(0).contains("ChezAwa"));
        QVERIFY(pdf.compactText(0).contains("Savon"));
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            messageEnregistrement(QDir::toNativeSeparators(path)));
    }
};

// The .moc include after the namespace is required because the Q_OBJECT class is declared in a
// .cpp file.
QUARNET_TEST(TestReceiptScreen)

} // namespace tst_receipt_screen

#include "tst_receipt_screen.moc"
