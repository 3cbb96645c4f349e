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
    Fixture() : repository(bleUsb, *network, DatabaseHelper::instance(), clock) { db.open(); }

    QCoro::Task<bool> printOverTcp(QByteArray bytes)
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

} // namespace

class TestPrinterRepository : public QObject
{
    Q_OBJECT
private slots:
    void networkPrinterReceivesExactlyTheReceipt()
    {
        Fixture f;
        const QByteArray receipt = formatTestTicketEscPos(true, PaperSize::mm58);
        QSignalSpy job(&f.printer, &FakeReceiptPrinter::jobReceived);
        QVERIFY(await(f.printOverTcp(receipt)));
        QTRY_COMPARE(job.size(), 1);
        QCOMPARE(job[0][0].toByteArray(), receipt);
        QVERIFY(await(f.repository.openDrawer()));
        QTRY_COMPARE(f.printer.received(), receipt + QByteArray("\x1B\x70\x00\x19\xFA", 5));
    }

    void printerThatNeverReadsGivesFalseAtTheTimeOut()
    {
        Fixture f;
        f.printer.reading = false;
        // Far more than the socket buffers hold, so the writes stall.
        const QByteArray big(64 * 1024 * 1024, 'x');
        auto outcome = std::make_shared<std::optional<bool>>();
        auto run = [](Fixture* f, QByteArray big, std::shared_ptr<std::optional<bool>> outcome) -> QCoro::Task<> {
            *outcome = co_await f->printOverTcp(big);
        };
        QCoro::Task<> running = run(&f, big, outcome);
        // The event loop keeps turning while the print waits: the screen stays responsive.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(f.printer.connections() == 1);
        QTRY_VERIFY(ticks > 5);
        QVERIFY(!outcome->has_value());
        f.clock.advance(PrinterRepository::printTimeoutMs);
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, false);
    }

    void refusedConnectionOrNoPrinterGivesFalse()
    {
        Fixture f;
        QVERIFY(!await(f.repository.printBytes("x")));
        QVERIFY(!await(f.repository.openDrawer()));
        QCOMPARE(f.bleUsb.printed.size(), 0);
        await(f.repository.rememberNetworkPrinter("127.0.0.1", 1));
        QVERIFY(!await(f.repository.printBytes("x")));
    }

    void bleOrUsbLinkFailureGivesFalse_data()
    {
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
        f.bleUsb.printAnswer = prints;
        f.bleUsb.hang = hangs;
        await(f.repository.rememberBleOrUsbPrinter(blePrinter()));
        auto outcome = std::make_shared<std::optional<bool>>();
        auto run = [](Fixture* f, std::shared_ptr<std::optional<bool>> outcome) -> QCoro::Task<> {
            *outcome = co_await f->repository.printBytes("ticket");
        };
        QCoro::Task<> running = run(&f, outcome);
        // Time moves only once the print has ended or waits on its bound (reading the printer may take a while).
        QTRY_VERIFY(outcome->has_value() || f.clock.activeTimers() > 0);
        f.clock.advance(PrinterRepository::printTimeoutMs);
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, expected);
        if (expected)
            QCOMPARE(f.bleUsb.printed.value(0).second, QByteArray("ticket"));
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
        QVERIFY(!network.name && !network.address && !network.vendorId && !network.productId);
        QCOMPARE(*network.ip, "192.168.0.100");
        QCOMPARE(*network.port, 9100);
        await(f.repository.forgetPrinter());
        QVERIFY(!await(f.repository.rememberedPrinter()));

        await(f.repository.savePaperWidth(72));
        QCOMPARE(await(f.repository.ticketSettings()).paperMm, 80);
        await(f.repository.savePaperWidth(58));
        LocalDatabase* db = await(DatabaseHelper::instance().database());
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
