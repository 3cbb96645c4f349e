/*
 * Checks the count of devices tracked by serial number, first through the whole dialog, then
 * through the collector widget alone. A scan is played by filling the collector's field and
 * pressing Return; the numbers collected decide the dialog's messages and whether it can be
 * validated. Fixture opens the dialog in a coroutine and stores its answer when it closes, so a
 * test scans, validates, lets the window settle and then reads the result.
 */
#include "features/inventory/presentation/serial_inventory_dialog.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/serial_number_collector.h"
#include "shared/widgets/snack_bar_host.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tst_serial_inventory_dialog {

namespace {

// The stock figure is set apart from the list of expected numbers, so a test can make the two
// disagree.
Product telephone(double stock)
{
    Product p;
    p.id = QStringLiteral("p-tel");
    p.name = QStringLiteral("Tecno Spark 10");
    p.currentStock = stock;
    p.tracksSerialNumbers = true;
    return p;
}

// Replaces whatever the field holds, so text left there by a refused scan does not mix with the
// next one.
void scanner(SerialNumberCollector* collector, const QString& code)
{
    collector->field()->setText(code);
    QTest::keyClick(collector->field(), Qt::Key_Return);
}

// The dialog shown over a blank screen; its result lands in `result` when it closes.
struct Fixture
{
    ScreenHarness screen;
    // The outer optional stays empty while the dialog is open; the inner one holds the list it
    // returned, which may itself be empty.
    std::optional<std::optional<QStringList>> result;
    SerialInventoryDialog* dialog = nullptr;

    Fixture(const Product& product, const QStringList& expected)
    {
        screen.show(new QWidget);
        // The lambda captures nothing: a coroutine keeps copies of its parameters, whereas
        // captures would vanish with the temporary lambda while the dialog is still open. It
        // writes through the Fixture pointer, so the fixture must stay in place until then.
        [](Fixture* f, Product p, QStringList e) -> QCoro::Task<> {
            f->result = co_await SerialInventoryDialog::show(f->screen.navigator()->top(), p, e);
        }(this, product, expected);
        screen.settle();
        // Looked up after settling, because the dialog is built by the coroutine and not returned
        // to the fixture.
        dialog = screen.find<SerialInventoryDialog>(QStringLiteral("serial-inventory-dialog"));
    }
    // A missing label and a hidden one both give an empty string, so comparing with QString()
    // means that nothing is shown.
    QString text(const char* name) const
    {
        auto* label = screen.find<QLabel>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    }
    QString snackBar() const { return screen.navigator()->snackBars()->currentMessage(); }
};

} // namespace

class TestSerialInventoryDialog : public QObject
{
    Q_OBJECT
private slots:
    // With A, B and C expected, scanning B and D blocks on D, which does not belong here; A and C
    // not being found is reported but does not prevent validation.
    void unexpectedDevicesBlockTheCountMissingOnesDoNot()
    {
        Fixture f(telephone(3), { "A", "B", "C" });
        QVERIFY(f.dialog);
        SerialNumberCollector* collector = f.dialog->collector();
        QCOMPARE(f.dialog->validateButton()->text(), QString("Aucun appareil en rayon"));
        scanner(collector, "B");
        scanner(collector, "D");
        f.screen.settle();
        QVERIFY(!f.dialog->validateButton()->isEnabled());
        QVERIFY(f.text("serial-unexpected").startsWith("Non attendu(s) ici : D — retirez-les pour valider."));
        QVERIFY(f.screen.shows("2 appareils scannés"));

        // Removing D from its chip.
        for (QWidget* chip : f.dialog->findChildren<QWidget*>("serial-chip")) {
            // The chip is recognised by the number it carries, so the order of the chips does not
            // matter.
            if (chip->property("serialNumber") == "D")
                chip->findChild<QToolButton*>("serial-remove")->click();
        }
        f.screen.settle();
        QVERIFY(f.dialog->validateButton()->isEnabled());
        QCOMPARE(f.dialog->validateButton()->text(), QString("Valider le comptage"));
        QCOMPARE(f.text("serial-unexpected"), QString());
        QCOMPARE(f.text("serial-missing"), QString("Introuvable(s) : A, C"));
        QVERIFY(f.screen.shows("1 appareil scanné"));
        QVERIFY(f.screen.click("serial-validate"));
        f.screen.settle();
        QVERIFY(f.result);
        // The result lists the devices that were scanned; A and C are left out rather than marked
        // as missing.
        QCOMPARE(*f.result, std::optional<QStringList>(QStringList { "B" }));
    }

    void scansAreCleanedAndRefusalsExplained()
    {
        Fixture f(telephone(1), { "356938035643809" });
        SerialNumberCollector* collector = f.dialog->collector();
        // A raw scan with spaces around it, the ]C1 prefix that some barcode readers put before
        // the data, and an invisible zero-width space; just the digits must remain.
        scanner(collector, QString("  ]C1356938035643809 ") + QChar(0x200B));
        f.screen.settle();
        QCOMPARE(f.dialog->collector()->serialNumbers(), QStringList { "356938035643809" });
        // An accepted number empties the field, ready for the next scan.
        QCOMPARE(collector->field()->text(), QString());
        scanner(collector, "356938035643809");
        QCOMPARE(f.snackBar(), QString("Ce numéro a déjà été ajouté."));
        scanner(collector, "12,34");
        QCOMPARE(f.snackBar(), QString("Un numéro de série ne peut pas contenir de virgule."));
        QCOMPARE(collector->field()->text(), QString("12,34")); // kept for correction
        // Neither the duplicate nor the number with a comma was added.
        QCOMPARE(f.dialog->collector()->serialNumbers().size(), 1);
    }

    void theEntryCollectorRefusesKnownDevices()
    {
        ScreenHarness screen;
        QStringList collected;
        // The collector starts with an empty list, reports changes through the callback, and
        // refuses the numbers given last.
        auto* collector
            = new SerialNumberCollector({}, [&](const QStringList& list) { collected = list; }, { "SOLD-1" });
        screen.show(collector);
        scanner(collector, "SOLD-1");
        QCOMPARE(screen.navigator()->snackBars()->currentMessage(),
            QString("Cet appareil est déjà enregistré dans la boutique (ou a déjà été vendu)."));
        QVERIFY(collected.isEmpty());
        scanner(collector, "NEW-1");
        QCOMPARE(collected, QStringList { "NEW-1" });
        QVERIFY(collector->serialNumbers().isEmpty()); // the owner sets the list back
    }

    // The message gives the gap between the stock and the registered numbers: 5 - 3 = 2, and 2.5 -
    // 2 = 0.5, which must not be rounded. In the last row the two figures agree.
    void phantomStockIsExplained_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 5.0 << QStringList { "A", "B", "C" }
                               << "Le stock indique 5 appareil(s), mais seuls 3 ont un IMEI enregistré : les 2 autres";
        QTest::newRow("fraction") << 2.5 << QStringList { "A", "B" }
                                  << "Le stock indique 2.5 appareil(s), mais seuls 2 ont un IMEI enregistré : les 0.5 "
                                     "autres";
        QTest::newRow("none") << 2.0 << QStringList { "A", "B" } << QString();
    }
    void phantomStockIsExplained()
    {
        QFETCH(double, stock);
        QFETCH(QStringList, expected);
        QFETCH(QString, shown);
        Fixture f(telephone(stock), expected);
        QCOMPARE(f.text("serial-phantom").left(shown.size()), shown);
    }

    // Validating without a scan would declare the expected device missing, so a confirmation comes
    // first. Cancelling returns to the open dialog; confirming closes it with an empty list.
    void nothingScannedAsksFirst()
    {
        Fixture f(telephone(1), { "A" });
        QVERIFY(f.screen.click("serial-validate"));
        f.screen.settle();
        QVERIFY(f.screen.shows("1 appareil attendu, aucun scanné : il sera déclaré introuvable, avec son IMEI."));
        QVERIFY(f.screen.click("confirmation-annuler"));
        f.screen.settle();
        // Still unset, so the dialog has not closed and can be validated again.
        QVERIFY(!f.result);
        QVERIFY(f.screen.click("serial-validate"));
        f.screen.settle();
        QVERIFY(f.screen.click("confirmation-confirmer"));
        f.screen.settle();
        // Both levels are checked: the dialog has closed and did return a list, even though that
        // list is empty.
        QVERIFY(f.result && *f.result);
        QVERIFY((*f.result)->isEmpty());
    }
};

QUARNET_TEST(TestSerialInventoryDialog)

} // namespace tst_serial_inventory_dialog

#include "tst_serial_inventory_dialog.moc"
