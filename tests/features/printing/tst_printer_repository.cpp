/*
 * Checks what the printer repository sends, and what it reports back, over three kinds of link: a
 * real TCP gateway facing a fake printer on loopback, a fake Bluetooth/USB gateway, and the real
 * USB link over a fake spooler. A test first remembers a printer in a temporary database, since
 * printBytes and openDrawer look up the remembered one, then compares the PrintResult with the
 * bytes that arrived. Time limits on the repository run on a fake clock, so a test advances it
 * once the print is under way.
 */
#include "core/local_db/local_database.h"
#include "fake_clock.h"
#include "fake_printers.h"
#include "features/printing/data/printer_repository.h"
#include "features/printing/domain/receipt_escpos.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace tst_printer_repository {

namespace {

struct Fixture
{
    // The repository is given *network and the other members while it is being constructed, so it
    // has to remain the last member declared.
    Fixture() : repository(bleUsb, *network, DatabaseHelper::instance(), clock) { db.open(); }
    // A device left hanging by the test answers now, while what awaits it is still there.
    ~Fixture() { bleUsb.release(); }

    // The bytes are taken by value so that they live in the coroutine's frame while it is
    // suspended. The printer is remembered anew on each call, which lets openDrawer be called on
    // its own afterwards.
    QCoro::Task<PrintResult> printOverTcp(QByteArray bytes)
    {
        co_await repository.rememberNetworkPrinter("127.0.0.1", printer.port());
        co_return co_await repository.printBytes(bytes);
    }

    TemporaryDatabase db;
    FakeClock clock;
    FakeBleUsbPrinterGateway bleUsb;
    std::unique_ptr<NetworkPrinterGateway> network = createNetworkPrinterGateway();
    FakeReceiptPrinter printer;
    PrinterRepository repository;
};

ScannedPrinter blePrinter()
{
    ScannedPrinter p;
    p.connectionType = ScannedPrinter::Type::ble;
    p.name = "MTP-II";
    p.address = "11:22:33:44:55:66";
    return p;
}

// The real USB link over a spooler of the test, which follows each job for at most 300 ms.
struct SpoolerFixture
{
    // The spooler is created first and then handed to the USB gateway, which owns it from there
    // on. Remembering the printer is awaited here, so a test can print as soon as the fixture
    // exists.
    SpoolerFixture()
        : spooler(new FakeSpooler),
          usb(createBleUsbPrinterGateway(std::unique_ptr<Spooler>(spooler), { 300, 10 })),
          repository(*usb, network, DatabaseHelper::instance(), clock)
    {
        db.open();
        ScannedPrinter printer;
        printer.connectionType = ScannedPrinter::Type::usb;
        printer.name = printer.address = printer.vendorId = QString("TM-T20");
        printer.productId = QString("N/A");
        await(repository.rememberBleOrUsbPrinter(printer));
    }

    TemporaryDatabase db;
    FakeClock clock;
    // Not owned: valid as long as usb lives. It is declared before usb because the initialiser of
    // usb wraps this pointer.
    FakeSpooler* spooler;
    std::unique_ptr<BleUsbPrinterGateway> usb;
    FakeNetworkPrinterGateway network;
    PrinterRepository repository;
};

const QString paperOutMessage = "L'imprimante n'a plus de papier. Remettez un rouleau, puis réessayez.";
const QString coverOpenMessage = "Le capot de l'imprimante est ouvert. Fermez-le, puis réessayez.";
const QString errorMessage = "L'imprimante signale une erreur. Éteignez-la et rallumez-la, puis réessayez.";
const QString stoppedMessage = "L'imprimante est arrêtée ou débranchée. Vérifiez-la, puis réessayez.";
// Given to failureMessage by the caller, and returned when the result carries no precise cause, as
// with a refused connection.
const QString fallback = "Impossible d'imprimer pour le moment.";

} // namespace

class TestPrinterRepository : public QObject
{
    Q_OBJECT
private slots:
    void networkPrinterReceivesExactlyTheReceipt()
    {
        Fixture f;
        const QByteArray receipt = formatTestTicketEscPos(true, PaperSize::mm58);
        // The spy is attached before printing, otherwise a job that arrives during the await would
        // be missed.
        QSignalSpy job(&f.printer, &FakeReceiptPrinter::jobReceived);
        QVERIFY(await(f.printOverTcp(receipt)).sent());
        QTRY_COMPARE(job.size(), 1);
        QCOMPARE(job[0][0].toByteArray(), receipt);
        // Asked before and after the ticket, for both status bytes.
        QCOMPARE(f.printer.statusRequests(), 4);
        QVERIFY(await(f.repository.openDrawer()).sent());
        // received() adds up what came over successive connections, without the status requests.
        // The length 5 is given explicitly because the drawer command holds a zero byte, which
        // would end a plain string.
        QTRY_COMPARE(f.printer.received(), receipt + QByteArray("\x1B\x70\x00\x19\xFA", 5));
    }

    // A printer out of paper or with its cover open takes a receipt into its buffer and prints it, or kicks
    // the drawer, whenever it is mended: asked first, it is sent nothing, and the user is told why.
    void stoppedPrinterIsSentNothing_data()
    {
        // Each row departs from 0x12, the value that reports no trouble, in one of the two status
        // bytes. For the first byte, 0x32 adds bit 0x20 (paper end), 0x16 adds 0x04 (cover) and
        // 0x52 adds 0x40 (error). For the roll byte, 0x72 adds the two bits of 0x60.
        QTest::addColumn<int>("offlineCause");
        QTest::addColumn<int>("paperRoll");
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped at paper end") << 0x32 << 0x12 << paperOutMessage;
        QTest::newRow("roll sensor: no paper") << 0x12 << 0x72 << paperOutMessage;
        QTest::newRow("cover open") << 0x16 << 0x12 << coverOpenMessage;
        QTest::newRow("error") << 0x52 << 0x12 << errorMessage;
    }
    void stoppedPrinterIsSentNothing()
    {
        QFETCH(int, offlineCause);
        QFETCH(int, paperRoll);
        QFETCH(QString, message);
        Fixture f;
        f.printer.offlineCause = quint8(offlineCause);
        f.printer.paperRoll = quint8(paperRoll);
        const PrintResult ticket = await(f.printOverTcp(formatTestTicketEscPos(false, PaperSize::mm80)));
        QVERIFY(!ticket.sent());
        QCOMPARE(ticket.failureMessage(fallback), message);
        const PrintResult drawer = await(f.repository.openDrawer());
        QVERIFY(!drawer.sent());
        QCOMPARE(drawer.failureMessage(fallback), message);
        // One connection for the ticket and one for the drawer show that the printer really was
        // asked both times. The short wait then gives stray bytes time to arrive before their
        // absence is asserted.
        QTRY_COMPARE(f.printer.connections(), 2);
        QTest::qWait(50);
        QCOMPARE(f.printer.received(), QByteArray());
    }

    // The paper runs out with the ticket: the status asked after it tells.
    void paperEndingWithTheTicketFails()
    {
        Fixture f;
        const QByteArray receipt = formatTestTicketEscPos(false, PaperSize::mm80);
        // The limit equals the receipt's full length, so the status asked before is still good and
        // only the one asked after reports the missing paper. The print fails although every byte
        // was received.
        f.printer.paperEndsAfter = receipt.size();
        const PrintResult result = await(f.printOverTcp(receipt));
        QCOMPARE(result.failureMessage(fallback), paperOutMessage);
        QTRY_COMPARE(f.printer.received(), receipt);
        QCOMPARE(f.printer.statusRequests(), 4);
    }

    // A printer that does not answer the status request prints as before, once its bounded wait is over.
    void silentPrinterPrintsAsBefore()
    {
        Fixture f;
        f.printer.answersStatus = false;
        const QByteArray receipt = formatTestTicketEscPos(false, PaperSize::mm58);
        // Silence is not a failure: a printer that ignores status requests still counts as having
        // printed.
        QVERIFY(await(f.printOverTcp(receipt)).sent());
        QTRY_COMPARE(f.printer.received(), receipt);
        QCOMPARE(f.printer.statusRequests(), 2); // asked once, not again after the ticket
    }

    void printerThatNeverReadsGivesFalseAtTheTimeOut()
    {
        Fixture f;
        f.printer.reading = false;
        // Far more than the socket buffers hold, so the writes stall.
        const QByteArray big(64 * 1024 * 1024, 'x');
        // Three states are needed: empty while the print is pending, then true or false. It is
        // shared with the coroutine because a failed check returns from the test early, while the
        // print may still be running.
        auto outcome = std::make_shared<std::optional<bool>>();
        // Everything is passed as a parameter instead of captured: parameters are copied into the
        // coroutine's frame, whereas captures stay in the lambda object and would not outlive it.
        auto run = [](Fixture* f, QByteArray big, std::shared_ptr<std::optional<bool>> outcome) -> QCoro::Task<> {
            *outcome = (co_await f->printOverTcp(big)).sent();
        };
        QCoro::Task<> running = run(&f, big, outcome);
        // The event loop keeps turning while the print waits: the screen stays responsive.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(f.printer.connections() == 1);
        QTRY_VERIFY(ticks > 5);
        // Still pending after several ticks, so it is the advance of the clock below that ends the
        // print.
        QVERIFY(!outcome->has_value());
        f.clock.advance(PrinterRepository::printTimeoutMs);
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, false);
    }

    void refusedConnectionOrNoPrinterGivesFalse()
    {
        Fixture f;
        // With no printer remembered, both calls fail without touching the Bluetooth/USB gateway.
        QVERIFY(!await(f.repository.printBytes("x")).sent());
        QVERIFY(!await(f.repository.openDrawer()).sent());
        QCOMPARE(f.bleUsb.printed.size(), 0);
        // Port 1 stands for a port where nobody listens. The refusal has no cause the printer
        // could report, so the message is the fallback.
        await(f.repository.rememberNetworkPrinter("127.0.0.1", 1));
        const PrintResult refused = await(f.repository.printBytes("x"));
        QVERIFY(!refused.sent());
        QCOMPARE(refused.failureMessage(fallback), fallback);
    }

    void bleOrUsbLinkFailureGivesFalse_data()
    {
        // A single thing goes wrong in each failing row. In the last one the answers are good and
        // only the hang can make the print fail.
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("prints");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<bool>("expected");
        QTest::newRow("accepted") << true << true << false << true;
        QTest::newRow("connection refused") << false << true << false << false;
        QTest::newRow("write refused") << true << false << false << false;
        QTest::newRow("never answers") << true << true << true << false;
    }
    void bleOrUsbLinkFailureGivesFalse()
    {
        QFETCH(bool, connects);
        QFETCH(bool, prints);
        QFETCH(bool, hangs);
        QFETCH(bool, expected);
        Fixture f;
        f.bleUsb.connectAnswer = connects;
        f.bleUsb.printAnswer = prints ? PrintOutcome::sent : PrintOutcome::failed;
        f.bleUsb.hang = hangs;
        await(f.repository.rememberBleOrUsbPrinter(blePrinter()));
        auto outcome = std::make_shared<std::optional<bool>>();
        auto run = [](Fixture* f, std::shared_ptr<std::optional<bool>> outcome) -> QCoro::Task<> {
            *outcome = (co_await f->repository.printBytes("ticket")).sent();
        };
        // The task is kept in a variable so the coroutine stays alive while the test moves the
        // clock.
        QCoro::Task<> running = run(&f, outcome);
        // Time moves only once the print has ended or waits on its bound (reading the printer may take a while).
        QTRY_VERIFY(outcome->has_value() || f.clock.activeTimers() > 0);
        // Only the hanging row needs this to finish; the other rows may already have their
        // outcome, which the advance leaves unchanged. The fixture's destructor then releases the
        // hung device.
        f.clock.advance(PrinterRepository::printTimeoutMs);
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, expected);
        if (expected)
            QCOMPARE(f.bleUsb.printed.value(0).second, QByteArray("ticket"));
    }

    // Through the spooler a print is done only once its job is completed; a job stopped, or still waiting
    // at the end of the follow, is withdrawn so it never prints later (a drawer opening hours after the sale).
    void spoolerJobIsFollowed_data()
    {
        // The job state travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<QString>("message"); // empty: sent
        QTest::newRow("completed") << int(Spooler::JobState::completed) << false << QString();
        QTest::newRow("left stopped") << int(Spooler::JobState::stopped) << false << stoppedMessage;
        QTest::newRow("still waiting") << int(Spooler::JobState::waiting) << false << fallback;
        QTest::newRow("refused") << int(Spooler::JobState::completed) << true << fallback;
    }
    void spoolerJobIsFollowed()
    {
        QFETCH(int, state);
        QFETCH(bool, refuses);
        QFETCH(QString, message);
        SpoolerFixture f;
        f.spooler->state = Spooler::JobState(state);
        f.spooler->refuses = refuses;
        const PrintResult ticket = await(f.repository.printBytes("ticket"));
        const PrintResult drawer = await(f.repository.openDrawer());
        if (message.isEmpty()) {
            QVERIFY(ticket.sent() && drawer.sent());
            // printable() joins what would come out on paper, so a completed ticket followed by a
            // completed pulse gives both, in order.
            QCOMPARE(f.spooler->printable(), QByteArray("ticket") + PrinterRepository::drawerPulse);
            return;
        }
        QCOMPARE(ticket.failureMessage(fallback), message);
        QCOMPARE(drawer.failureMessage(fallback), message);
        // A refused job was never queued, hence 0. In the other failing rows both jobs were
        // queued, yet nothing is left printable, which shows that they were withdrawn. With an
        // empty list, value(0) gives a default job whose printer is an empty string.
        QCOMPARE(f.spooler->jobs.size(), refuses ? 0 : 2);
        QCOMPARE(f.spooler->printable(), QByteArray());
        QCOMPARE(f.spooler->jobs.value(0).printer, refuses ? QString() : QString("TM-T20"));
    }

    void rememberedPrinterAndSettings()
    {
        Fixture f;
        QVERIFY(!await(f.repository.rememberedPrinter()));
        await(f.repository.rememberBleOrUsbPrinter(blePrinter()));
        QCOMPARE(await(f.repository.rememberedPrinter())->connectionType, PrinterConnectionType::ble);
        await(f.repository.rememberNetworkPrinter("192.168.0.100", 9100));
        const PrinterDevice network = *await(f.repository.rememberedPrinter());
        QCOMPARE(network.connectionType, PrinterConnectionType::network);
        // Remembering a network printer replaces the Bluetooth one whole: no name, address or
        // identifier of the former may linger beside the new ip and port.
        QVERIFY(!network.name && !network.address && !network.vendorId && !network.productId);
        QCOMPARE(*network.ip, "192.168.0.100");
        QCOMPARE(*network.port, 9100);
        await(f.repository.forgetPrinter());
        QVERIFY(!await(f.repository.rememberedPrinter()));

        // 72 is not one of the widths handled, so it reads back as 80, whereas 58 is kept.
        await(f.repository.savePaperWidth(72));
        QCOMPARE(await(f.repository.ticketSettings()).paperMm, 80);
        await(f.repository.savePaperWidth(58));
        LocalDatabase* db = await(DatabaseHelper::instance().database());
        // Written straight into the table because saveAccents takes a bool and could not store a
        // "2". Such a value must read as accents off, without disturbing the paper width, and a
        // later save must overwrite it.
        await(db->execute("INSERT OR REPLACE INTO device_preferences (key, value) VALUES ('printer.accents', '2')"));
        const TicketSettings settings = await(f.repository.ticketSettings());
        QCOMPARE(settings.paperMm, 58);
        QVERIFY(!settings.accents);
        await(f.repository.saveAccents(true));
        await(f.repository.saveOpenDrawer(true));
        QVERIFY(await(f.repository.ticketSettings()).accents);
        QVERIFY(await(f.repository.ticketSettings()).openDrawer);
    }
};

QUARNET_GUILESS_TEST(TestPrinterRepository)

} // namespace tst_printer_repository

#include "tst_printer_repository.moc"
