/*
 * Drives the sale counter from its product grid to the receipt, with a fake server, a real sales
 * queue and a clock moved by hand. Pace is what separates a scanner from a cashier here, so the
 * helpers type keys a chosen number of fake milliseconds apart and no test has to wait for real
 * time. The fixture opens the counter over a home screen and records its closing and its result,
 * which lets a test go through payment and open another counter. Much of what is checked concerns
 * events that cross each other: scans behind a question, reloads, a late answer, a counter left
 * early.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "discount_case.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/counter_dialogs.h"
#include "features/sales/presentation/counter_pickers.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/payment_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_new_sale_screen {

namespace {

const QString productsPath = QStringLiteral("/api/shops/shop-1/products");

// Every product costs 1000, so expected totals are the number of units times 1000 unless a test
// changes the price. The barcode key is left out when none is given, as opposed to sent empty.
QJsonObject produit(const QString& id, const QString& name, double stock, const QString& barcode = {})
{
    QJsonObject p { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "salePrice", 1000 },
        { "currency", "XAF" }, { "currentStock", stock }, { "active", true } };
    if (!barcode.isEmpty())
        p.insert("barcode", barcode);
    return p;
}

// The base class supplies `t` and `database`, and bases are built before members, so the harness
// can take the clock in the initialiser list.
struct Fixture : SignedInFixture
{
    explicit Fixture(QJsonArray products) : harness(QSize(1280, 720), t.clock)
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // These answers stay the same for the whole test. A test that needs the stock to move or
        // another list of variants registers its own route over them.
        t.server.on("GET", productsPath, FakeResponse::json(products));
        t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
    }
    // A counter opened over the home, as « Nouvelle vente » opens one: its result is the next one to read.
    void open()
    {
        harness.show(new QLabel("Accueil"));
        // A new object for each counter, so the closing of an earlier one cannot fill the result
        // of this one. The flag is reset for the same reason.
        result = std::make_shared<QVariant>();
        closed = false;
        screen = new NewSaleScreen(t.container, boutiqueDeLOrganisation());
        // Attached before the push, since the products may be loaded before the wait begins; in
        // that case the wait is skipped.
        QSignalSpy loaded(screen.data(), &NewSaleScreen::productsLoaded);
        harness.pushKeepingResult(screen, result, &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    QLineEdit* search() { return harness.find<QLineEdit>("recherche-produit"); }
    // Types `text` one key at a time, `gapMs` of the fake clock apart.
    void typeAt(const QString& text, int gapMs)
    {
        search()->setFocus();
        typeInto(search(), text, gapMs);
    }
    // Keys as the keyboard gives them to `target` (the focused widget, or the window when none has the
    // focus), `gapMs` of the fake clock apart.
    void typeInto(QWidget* target, const QString& text, int gapMs)
    {
        for (const QChar c : text) {
            // toLatin1() gives 0 for a character outside Latin-1, so the texts typed through this
            // helper have to stay within it.
            QTest::keyClick(target, c.toLatin1());
            // The clock moves after each key, the last one included: when the loop ends, gapMs
            // have already passed since the last key.
            t.clock.advance(gapMs);
        }
    }
    // Pays the cart in cash on the payment screen and closes the receipt with « Terminer »: the counter closes
    // with it, with the result true.
    void payInCash()
    {
        // The payment screen is confirmed as it opens, without choosing a method or an amount, so
        // this also relies on its defaults paying the whole total.
        QVERIFY(harness.click("passer-au-paiement"));
        QVERIFY(waitFor([&] { return harness.find("paiement-confirmer") != nullptr; }));
        QVERIFY(harness.click("paiement-confirmer"));
        QVERIFY(waitFor([&] { return qobject_cast<ReceiptScreen*>(harness.navigator()->top()); }));
        QVERIFY(harness.click("ticket-terminer"));
        QVERIFY(waitFor([&] { return closed; }));
        QCOMPARE(*result, QVariant(true));
    }
    // Adds up the lines of a product because it may have several. The sum is cut to an integer,
    // which suits the tests that sell whole units.
    int units(const QString& productId)
    {
        double sum = 0;
        for (const CartLine& line : screen->cart())
            sum += line.productId == productId ? line.quantity : 0;
        return int(sum);
    }
    // Counts the sales alone: the same queue can hold other operations, such as a product created
    // on the device.
    int queuedSales()
    {
        auto reading = t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1"));
        int count = 0;
        for (const PendingOperation& op : await(std::move(reading)))
            count += op.operationType == "SALE_CREATED";
        return count;
    }
    // Taps a tile: press and release at the same instant of the fake clock.
    void tap(const QString& productId)
    {
        QWidget* tile = harness.find(productId);
        QTest::mouseClick(tile, Qt::LeftButton);
        harness.settle();
    }
    // Holds the press on a tile for a long press of the fake clock.
    void longPress(const QString& productId)
    {
        QWidget* tile = harness.find(productId);
        QTest::mousePress(tile, Qt::LeftButton);
        // Moving the fake clock between press and release makes the hold last exactly longPressMs,
        // the shortest one that has to count as long.
        t.clock.advance(NewSaleScreen::longPressMs);
        QTest::mouseRelease(tile, Qt::LeftButton);
        harness.settle();
    }
    QLineEdit* numberField() { return harness.find<QLineEdit>("nombre-saisi"); }
    // Types `text` in the open number dialog and confirms it.
    void enterNumber(const QString& text)
    {
        numberField()->setText(text);
        QTest::keyClick(numberField(), Qt::Key_Return);
        harness.settle();
    }
    // The discount button is clicked only while the fields are hidden, so calling this with the
    // discount already open leaves it open.
    void chooseDiscount(const QString& type, const QString& value)
    {
        if (!harness.find("type-remise")->isVisible())
            harness.click("remise");
        auto* kind = harness.find<QComboBox>("type-remise");
        kind->setCurrentIndex(kind->findData(type));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand for the screen to react.
        emit kind->activated(kind->currentIndex());
        harness.find<QLineEdit>("valeur-remise")->setText(value);
        harness.settle();
    }
    // The same selection as queuedSales(), but with the payloads, for the tests that look at what
    // a sale sends.
    QList<QJsonObject> queuedSaleBodies()
    {
        auto reading = t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1"));
        QList<QJsonObject> bodies;
        for (const PendingOperation& op : await(std::move(reading)))
            if (op.operationType == "SALE_CREATED")
                bodies.append(op.payload);
        return bodies;
    }

    ScreenHarness harness;
    // Turns null when the screen is destroyed, which is how the tests see that a counter has
    // really gone and not just been hidden.
    QPointer<NewSaleScreen> screen;
    // Shared with the navigator's side, so it can be filled when the counter closes and still be
    // read after that.
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

} // namespace

// Each test makes its own Fixture with the products it needs. Widgets are looked up by object
// name, and a tile bears the id of its product.
class TestNewSaleScreen : public QObject
{
    Q_OBJECT
private slots:
    void scannerBurstAddsOnceWhileSlowTypingSearches()
    {
        Fixture f({ produit("p1", "Lait", 10, "3017620422003"), produit("p2", "Riz", 10) });
        f.open();
        // 10 ms between keys is a scanner's pace. The same digits come again below at 200 ms, a
        // cashier's pace, with the opposite outcome.
        f.typeAt("3017620422003", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        // Gives a delayed reading of the field the time to happen: had Enter not settled the
        // matter, the quantity checked below would be 2.
        f.t.clock.advance(100);
        f.harness.settle();
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].productId, "p1");
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        // The code has been used up, so the field is ready for the next scan and the list is no
        // longer filtered.
        QCOMPARE(f.search()->text(), "");
        QCOMPARE(f.screen->confirmation(), "Lait ajouté (×1)");
        // The "added" message goes with the fake clock and not with real time, so it can be
        // checked without sleeping.
        f.t.clock.advance(NewSaleScreen::confirmationMs);
        QCOMPARE(f.screen->confirmation(), "");

        // Typed slowly, the code is a search: it stays in the field and leaves the one matching
        // tile, and the cart does not change.
        f.typeAt("3017620422003", 200);
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QCOMPARE(f.search()->text(), "3017620422003");
        QVERIFY(f.harness.find("p1") && !f.harness.find("p2"));
    }

    // A key typed alone filters at once, with no timer to wait for; a scanner's burst, told by its pace, filters
    // once after its last key and adds its product once.
    void aKeyTypedAloneFiltersAtOnceAndABurstAddsOnce()
    {
        Fixture f(
            { produit("p1", "Lait", 10, "3017620422003"), produit("p2", "Riz", 10), produit("p3", "Sucre", 10, "42") });
        f.open();
        auto* grid = f.harness.find<CounterProductGrid>("product-list");
        f.search()->setFocus();
        QTest::keyClick(f.search(), 'z');
        // Of Lait, Riz and Sucre, only Riz contains a z.
        QCOMPARE(grid->itemCount(), 1); // no clock moved, no event waited for
        QCOMPARE(grid->item(0)->objectName(), "p2");
        QTest::keyClick(f.search(), Qt::Key_Backspace);
        QCOMPARE(grid->itemCount(), 3);

        // A long pause after the last key typed by hand, so that the first digit of the burst is
        // not measured against it.
        f.t.clock.advance(1000);
        for (const QChar c : QStringLiteral("3017620422003")) {
            QTest::keyClick(f.search(), c.toLatin1());
            f.t.clock.advance(10);
        }
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        // Enter has already had the code read. Letting the debounce time run out as well shows
        // that the timer does not read it a second time.
        f.t.clock.advance(NewSaleScreen::scanDebounceMs);
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QCOMPARE(f.search()->text(), "");
        // The digits that passed through the field must not leave their filter behind: the three
        // products are back.
        QCOMPARE(grid->itemCount(), 3);
    }

    void shelfCodeAndSharedCode()
    {
        Fixture f({ produit("p1", "Lait", 10, "12345678"), produit("p2", "Lait bis", 10, "12345678"),
            produit("p3", "Panneau", 10, "RAYON-A") });
        f.open();
        // The code is put in the field in one go, so there is no pace to judge; Enter alone has it
        // read as a code.
        f.search()->setText("12345678");
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.harness.shows("Plusieurs produits partagent ce code"); }));
        QVERIFY(f.harness.shows("Le code 12345678 correspond à 2 produits."));
        // The choices are numbered from 0, so this is the second product, p2.
        QVERIFY(f.harness.click("code-choix-1"));
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].productId, "p2");
    }

    void stockCountsUnsentSalesAndParts()
    {
        QJsonObject composed = produit("p2", "Poulet", 0);
        composed.insert("composed", true);
        composed.insert("parts",
            QJsonArray {
                QJsonObject { { "id", "c1" }, { "productId", "p2" }, { "name", "Cuisse" }, { "salePrice", 300 },
                    { "quantityPerUnit", 2 }, { "currentStock", 10 }, { "active", true } },
                QJsonObject { { "id", "c2" }, { "productId", "p2" }, { "name", "Aile" }, { "salePrice", 200 },
                    { "quantityPerUnit", 1 }, { "currentStock", 1 }, { "active", true } } });
        // The server says 2 soaps. The sale recorded below, before the counter opens, is not in
        // that number and has to be taken off by the device.
        Fixture f({ produit("p1", "Savon", 2), composed });
        CartLine sold;
        sold.productId = "p1";
        sold.productName = "Savon";
        sold.unitPrice = 1000;
        sold.currency = "XAF";
        NewSale sale;
        sale.shopId = "shop-1";
        sale.lines = { sold };
        SalePayment cash;
        cash.amount = 1000;
        cash.method = "CASH";
        sale.payments = { cash };
        // Recorded through the repository and not through a counter, as a sale made earlier would
        // be. It sells one soap for 1000.
        await(f.t.container.read(salesRepositoryProvider).recordSale(sale));
        f.open();
        // 2 in stock less 1 already sold leaves 1: this tap takes it and the next one is refused.
        f.tap("p1");
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        f.tap("p1");
        QVERIFY(waitFor([&] { return f.harness.shows("Stock insuffisant : Savon n'a plus de stock disponible."); }));
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QVERIFY(f.harness.find<CounterProductTile>("p1")->look().outOfStock);
        // The stock line does not take off what is in the cart: it still says 1, while the tile is
        // already marked as out of stock.
        QCOMPARE(f.harness.find<CounterProductTile>("p1")->look().stock, "stock : 1");

        // The wing is the scarcest part: one complete chicken, not two.
        f.tap("p2");
        QVERIFY(waitFor([&] { return f.harness.find("part-picker") != nullptr; }));
        // The legs would allow 10 / 2 = 5 chickens but there is a single wing, so one can be
        // assembled.
        QVERIFY(f.harness.shows("1 assemblables"));
        QVERIFY(f.harness.click("partie-complet"));
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 2; }));
        // Clears the message about the soap, so that the one awaited next can only come from the
        // chicken.
        f.harness.navigator()->hideCurrentSnackBar();
        // The cart's buttons carry the index of their line, from 0: this is the second line, the
        // chicken.
        QVERIFY(f.harness.click("plus-1"));
        QVERIFY(
            waitFor([&] { return f.harness.shows("Stock insuffisant : il ne reste que 1 en stock pour Poulet."); }));
        QCOMPARE(f.screen->cart()[1].quantity, 1.0);
    }

    // A recorded sale ends with its receipt: closing it, by « Terminer » or the back action, closes the counter with
    // the result true, the home under it; the next sale starts on a new counter. A receipt that cannot show leaves
    // the counter open, emptied, with why.
    void aSaleClosesTheCounterWithItsReceipt_data()
    {
        QTest::addColumn<QString>("receiptClosedBy");
        QTest::newRow("« Terminer »") << "ticket-terminer";
        QTest::newRow("the back action") << "Escape";
        QTest::newRow("no receipt: it fails after recording") << "";
    }
    void aSaleClosesTheCounterWithItsReceipt()
    {
        QFETCH(QString, receiptClosedBy);
        // The empty value stands for the row in which no receipt can be shown; the other rows hold
        // what closes it.
        const bool receiptFails = receiptClosedBy.isEmpty();
        Fixture f({ produit("p1", "Lait", 10, "3017620422003") });
        f.open();
        if (receiptFails)
            f.screen->setReceiptOpener([](QWidget*, Shop, ReceiptData) -> QCoro::Task<> {
                throw std::runtime_error("écran indisponible");
                // Not reached, but its presence makes the lambda a coroutine. The exception then
                // travels inside the returned task, as a failure of a real receipt would, and is
                // not thrown by the call itself.
                co_return;
            });
        f.typeAt("3017620422003", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        f.harness.click("passer-au-paiement");
        // The second click comes before anything has settled. The depth of 3 checked below, home,
        // counter and payment, shows that a double click opens one payment screen and not two.
        f.harness.click("passer-au-paiement");
        f.harness.settle();
        QVERIFY(waitFor([&] { return f.harness.find("paiement-confirmer") != nullptr; }));
        QCOMPARE(f.harness.navigator()->depth(), 3);
        QVERIFY(f.harness.click("paiement-confirmer"));
        if (receiptFails) {
            QVERIFY(waitFor([&] { return f.screen->cart().isEmpty(); }));
            // The sale counts as recorded although its receipt failed. The cart is empty as well,
            // so the cashier is not led to sell the same goods twice.
            QCOMPARE(f.queuedSales(), 1);
            QCOMPARE(f.harness.navigator()->top(), f.screen.data());
            QVERIFY(!f.closed);
            // With nothing in the cart there is nothing to pay, so the button is disabled.
            QVERIFY(!f.harness.find<QPushButton>("passer-au-paiement")->isEnabled());
            QVERIFY(f.harness.shows("Vente enregistrée, mais le ticket n'a pas pu s'afficher"));
            return;
        }
        QVERIFY(waitFor([&] { return qobject_cast<ReceiptScreen*>(f.harness.navigator()->top()); }));
        QCOMPARE(f.queuedSales(), 1);
        // The counter waits under its receipt.
        f.harness.settle();
        QVERIFY(!f.closed);
        if (receiptClosedBy == "Escape")
            QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        else
            QVERIFY(f.harness.click(receiptClosedBy));
        // The receipt closes first and the counter follows it, hence a wait and not an immediate
        // check.
        QVERIFY(waitFor([&] { return f.closed; }));
        QCOMPARE(*f.result, QVariant(true));
        f.harness.settle();
        // The counter is destroyed and not merely covered; depth 1 then confirms that the home is
        // all that remains.
        QVERIFY(f.screen.isNull());
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QCOMPARE(f.queuedSales(), 1);
    }

    // The counter left while its sale is being sent: the answer comes once the counter is gone, nothing draws
    // on it, and the sale is on the server with nothing left waiting.
    void leavingTheCounterWhileItsSaleIsSentKeepsTheSale()
    {
        const QString salesPath = QStringLiteral("/api/shops/shop-1/sales");
        Fixture f({ produit("p1", "Lait", 10) });
        f.t.server.on("POST", salesPath, FakeResponse::json(QJsonObject {}, 201));
        f.open();
        // The whole way to the confirmation is passed as a function, because the harness has to
        // leave the counter while the request it causes is still running.
        QVERIFY(f.harness.leaveWhileItsRequestRuns(f.t.server, "POST", salesPath, f.screen, [&f] {
            f.tap("p1");
            QVERIFY(waitFor([&f] { return f.screen->cart().size() == 1; }));
            QVERIFY(f.harness.click("passer-au-paiement"));
            QVERIFY(waitFor([&f] { return f.harness.find("paiement-confirmer") != nullptr; }));
            QVERIFY(f.harness.click("paiement-confirmer"));
        }));
        QCOMPARE(f.t.server.count("POST", salesPath), 1);
        // Nothing left in the queue means that the answer was recorded although the counter which
        // sent the sale no longer exists.
        QCOMPARE(f.queuedSales(), 0);
    }

    void serialUnitsBecomeCartLines()
    {
        QJsonObject phone = produit("p1", "Téléphone", 2);
        phone.insert("tracksSerialNumbers", true);
        Fixture f({ phone });
        QJsonArray units;
        // One number is stored with dashes and the other without, so matching cannot rest on the
        // stored text as it stands.
        for (const QString serial : { "35-209900-176148-1", "352099001761482" })
            units.append(
                QJsonObject { { "id", QString("u-%1").arg(serial) }, { "shopId", "shop-1" }, { "productId", "p1" },
                    { "serialNumber", serial }, { "status", "IN_STOCK" }, { "recordedAt", "2026-03-01T08:00:00Z" } });
        f.t.server.on("GET", productsPath + "/p1/serial-units", FakeResponse::json(units));
        f.open();
        // Looked up again each time: every opening of the dialog has its own field, and a kept
        // pointer would outlive the first one.
        const auto field = [&] { return f.harness.find<QLineEdit>("imei"); };

        // Typed with spaces, dots and lower case: the stored number goes in the cart.
        f.tap("p1");
        QVERIFY(waitFor([&] { return field() != nullptr; }));
        QVERIFY(f.harness.shows("ou choisissez dans les 2 exemplaire(s) en stock :"));
        // Without its separators this is 352099001761481, and so is the stored 35-209900-176148-1.
        // They match, and the cart keeps the stored writing, not the typed one.
        field()->setText("35 2099.0017 6148 1");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].serialNumbers, QStringList { "35-209900-176148-1" });
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);

        // The unit already in the cart is left out; a partial number asks for a tap, an unknown one is named.
        f.tap("p1");
        QVERIFY(waitFor([&] { return field() != nullptr; }));
        QVERIFY(f.harness.shows("ou choisissez dans les 1 exemplaire(s) en stock :"));
        // This begins the number of the only unit left, yet it is not chosen for the cashier. The
        // text stays so that it can be completed, whereas the unknown number below is wiped for a
        // fresh try.
        field()->setText("3520990");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(f.harness.shows("Touchez l'exemplaire voulu dans la liste, ou tapez l'IMEI en entier."));
        QCOMPARE(field()->text(), "3520990");
        field()->setText("999");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(f.harness.shows("IMEI 999 : inconnu, déjà vendu, ou déjà dans le panier."));
        QCOMPARE(field()->text(), "");

        // A scanner burst of the full number closes the dialog once the check delay has passed.
        field()->setFocus();
        for (const QChar c : QStringLiteral("352099001761482")) {
            QTest::keyClick(field(), c.toLatin1());
            f.t.clock.advance(10);
        }
        // The full number is in the field but the delay has not run out, so nothing has been added
        // yet.
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        f.t.clock.advance(SerialUnitPickerDialog::checkDelayMs);
        // The second unit joins the line of the first: the quantity goes up with the list of
        // serial numbers, and the two must stay equal.
        QVERIFY(waitFor([&] { return f.screen->cart()[0].quantity == 2.0; }));
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.screen->cart()[0].serialNumbers, QStringList({ "35-209900-176148-1", "352099001761482" }));
        QVERIFY(f.harness.shows("IMEI : 35-209900-176148-1, 352099001761482"));

        f.tap("p1");
        QVERIFY(waitFor([&] { return f.harness.shows("Tous les exemplaires disponibles sont déjà dans le panier."); }));
        // With no unit left to offer, the dialog is not opened at all and a message takes its
        // place.
        QVERIFY(!field());
    }

    void discountBoundsTheTotal_data() { DiscountCase::table(); }
    void discountBoundsTheTotal()
    {
        const DiscountCase c = DiscountCase::row();
        const QString& type = c.type;
        const double discount = c.discount;
        const double total = c.total();
        // Whether the recorded sale must carry a discount. It is a question apart from the chosen
        // type, as the checks on the payload at the end show.
        const bool queued = c.carried();
        // The button that opens the discount also names the kind that applies, so its text is
        // expected to change with the type.
        const QHash<QString, QString> toggles { { "FIXED", "Remise — montant fixe" },
            { "PERCENTAGE", "Remise — pourcentage" }, { "NONE", "Remise" } };
        // Three soaps at 1000.
        Fixture f({ produit("p1", "Savon", 10) });
        f.open();
        for (int i = 0; i < 3; ++i)
            f.tap("p1");
        // Three taps on a soap at 1000 must give the subtotal that the shared cases were worked
        // out for.
        QCOMPARE(f.screen->subtotal(), DiscountCase::subtotal);
        f.chooseDiscount(type, c.typed);
        QCOMPARE(f.screen->discountAmount(), discount);
        QCOMPARE(f.screen->total(), total);
        QCOMPARE(f.harness.find<QPushButton>("remise")->text(), toggles.value(type));
        // The value's unit stays beside it once something is typed.
        auto* unit = f.harness.find<QLabel>("unite-remise");
        QCOMPARE(unit->isVisible(), type != "NONE");
        if (type != "NONE")
            QCOMPARE(unit->text(), type == "PERCENTAGE" ? QString("%") : QString("FCFA"));
        // The subtotal line has a use only when it differs from the total, so it goes away when
        // the discount takes nothing off.
        QCOMPARE(f.harness.shows("Sous-total : "), discount > 0);
        QVERIFY(f.harness.shows("Total : "));

        // The payment screen is given the bounded total; the sale carries the discount type or none.
        QVERIFY(f.harness.click("passer-au-paiement"));
        QVERIFY(waitFor([&] { return f.harness.find("paiement-total-montant") != nullptr; }));
        // Formatted by the function that the app itself uses for documents, so the test follows
        // the format and checks the amount.
        QCOMPARE(f.harness.find<QLabel>("paiement-total-montant")->text(), formatMoneyForDocument(total, "XAF"));
        QVERIFY(f.harness.click("paiement-confirmer"));
        QVERIFY(waitFor([&] { return qobject_cast<ReceiptScreen*>(f.harness.navigator()->top()); }));
        QVERIFY(f.harness.click("ticket-terminer"));
        QVERIFY(waitFor([&] { return f.closed; }));
        QCOMPARE(f.queuedSales(), 1);
        const QJsonObject body = f.queuedSaleBodies().first();
        // A discount that does not apply must be absent from the payload, not sent as an empty or
        // zero one.
        QCOMPARE(body.contains("discount"), queued);
        if (queued)
            QCOMPARE(body["discount"]["type"].toString(), type);
    }

    void paymentClosedWithoutPayingKeepsTheCart()
    {
        Fixture f({ produit("p1", "Savon", 10) });
        f.open();
        f.tap("p1");
        f.chooseDiscount("FIXED", "200");
        QVERIFY(f.harness.click("passer-au-paiement"));
        QVERIFY(waitFor([&] { return f.harness.find("paiement-confirmer") != nullptr; }));
        // Closes the payment screen with no result, as going back does, which the counter has to
        // tell apart from a sale that was paid.
        f.harness.navigator()->pop();
        QVERIFY(waitFor([&] { return f.harness.navigator()->top() == f.screen.data(); }));
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.screen->discountAmount(), 200.0);
        // Enabled again after coming back: whatever kept a second payment from opening must be
        // released when the first is abandoned.
        QVERIFY(f.harness.find<QPushButton>("passer-au-paiement")->isEnabled());
        QCOMPARE(f.queuedSales(), 0);
    }

    void removedLineComesBackInPlace()
    {
        Fixture f({ produit("p1", "Lait", 10), produit("p2", "Riz", 10), produit("p3", "Sucre", 10) });
        f.open();
        for (const QString id : { "p1", "p2", "p3" })
            f.tap(id);
        QCOMPARE(f.screen->cart().size(), 3);

        // A decrease to nothing removes at once, without an undo.
        f.tap("p1");
        // The tap just before raised Lait to 2. The first click therefore brings it back to 1, and
        // the second takes the line out.
        QVERIFY(f.harness.click("moins-0"));
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QVERIFY(f.harness.click("moins-0"));
        QCOMPARE(f.screen->cart().size(), 2);
        QVERIFY(!f.harness.shows("retiré du panier."));
        f.tap("p1");

        // Riz, Sucre, Lait: the second line goes and comes back second.
        QVERIFY(f.harness.click("retirer-1"));
        QVERIFY(f.harness.shows("Sucre retiré du panier."));
        // The undo puts the line back at index 1, between Riz and Lait, and not at the end where a
        // new tap would add it.
        QVERIFY(f.harness.click("snack-bar-action"));
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 3);
        QCOMPARE(f.screen->cart()[1].productName, "Sucre");

        // Two removals in a row: only the second is offered back.
        QVERIFY(f.harness.click("retirer-0"));
        QVERIFY(f.harness.click("retirer-0"));
        QVERIFY(f.harness.shows("Sucre retiré du panier."));
        QVERIFY(!f.harness.shows("Riz retiré du panier."));
        QVERIFY(f.harness.click("snack-bar-action"));
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 2);
        QCOMPARE(f.screen->cart()[0].productName, "Sucre");

        // The cart shrank below the old place: the line comes back at the end.
        f.tap("p2");
        // The cart is Sucre, Lait, Riz. Riz leaves index 2, then Sucre goes as well, so index 2
        // lies beyond the single line left and the undo has to settle for the end.
        QVERIFY(f.harness.click("retirer-2"));
        QVERIFY(f.harness.click("moins-0"));
        QCOMPARE(f.screen->cart().size(), 1);
        QVERIFY(f.harness.click("snack-bar-action"));
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 2);
        QCOMPARE(f.screen->cart()[0].productName, "Lait");
        QCOMPARE(f.screen->cart()[1].productName, "Riz");
        // The undo is offered for a moment only.
        QVERIFY(f.harness.click("retirer-1"));
        f.t.clock.advance(1000);
        f.harness.settle();
        QVERIFY(!f.harness.find("snack-bar-action") || !f.harness.shows("Riz retiré du panier."));
    }

    void freePriceLinesAskTheirAmount()
    {
        QJsonObject service = produit("s1", "Réparation", 0);
        service.insert("isService", true);
        service.insert("freePrice", true);
        service.insert("salePrice", 5000);
        Fixture f({ service });
        f.open();
        f.tap("s1");
        QVERIFY(waitFor([&] { return f.numberField() != nullptr; }));
        QVERIFY(f.harness.shows("Montant convenu avec le client."));
        // The product's usual price is offered as a starting point, and the cashier may keep it or
        // change it.
        QCOMPARE(f.numberField()->text(), "5000");
        QVERIFY(f.harness.shows("Ajouter"));
        f.enterNumber("5000");
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        // The same service at the same amount again: it makes a second line, where an ordinary
        // product would have its quantity raised.
        f.tap("s1");
        QVERIFY(waitFor([&] { return f.numberField() != nullptr; }));
        f.enterNumber("5000");
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 2; }));
        // Each agreed amount has its own id, which keeps two otherwise equal lines apart when one
        // of them is changed.
        QVERIFY(f.screen->cart()[0].forfaitId != f.screen->cart()[1].forfaitId);
        QVERIFY(f.harness.shows("  •  forfait"));

        // Changing the amount: prefilled, refused at 0 or in letters, then kept with the quantity.
        QVERIFY(f.harness.click("montant-ligne-1"));
        QVERIFY(waitFor([&] { return f.numberField() != nullptr; }));
        QCOMPARE(f.harness.find<QLabel>("dialog-title")->text(), "Réparation");
        QCOMPARE(f.numberField()->text(), "5000");
        QVERIFY(f.harness.shows("Enregistrer"));
        for (const QString bad : { "0", "abc" }) {
            // A refused entry leaves the dialog open with its error, so the next value of the loop
            // goes into the same field.
            f.enterNumber(bad);
            QVERIFY(f.harness.shows("Entrez un montant valide."));
        }
        f.enterNumber("7500");
        QVERIFY(waitFor([&] { return f.screen->cart()[1].unitPrice == 7500.0; }));
        QCOMPARE(f.screen->cart()[1].quantity, 1.0);
        QCOMPARE(f.screen->cart()[0].unitPrice, 5000.0);
        // 5000 + 7500: the other line has kept its own amount.
        QCOMPARE(f.screen->subtotal(), 12500.0);
    }

    void quantityDialogRules_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("packaging");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // The stock limit is in pieces, even when the quantity is typed in cartons.
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("error");
        const QString stock = "Stock insuffisant : il ne reste que 20 en stock.";
        // 2 × 12 = 24 pieces, within the 30 in stock. With 20 in stock, as in the next row, the
        // same entry is refused.
        QTest::newRow("two cartons of 12") << "PACKAGE" << 12.0 << "CARTON"
                                           << "2" << 30.0 << "";
        QTest::newRow("two cartons over the stock") << "PACKAGE" << 12.0 << "CARTON"
                                                    << "2" << 20.0 << stock;
        // A fraction of a carton is accepted as long as it gives whole pieces: 0.5 × 12 = 6.
        QTest::newRow("half a carton is 6 pieces") << "PACKAGE" << 12.0 << "CARTON"
                                                   << "0,5" << 30.0 << "";
        // 0.3 × 12 = 3.6 pieces, which cannot be handed to a customer.
        QTest::newRow("not a whole number of pieces")
            << "PACKAGE" << 12.0 << "CARTON"
            << "0,3" << 30.0 << "Cette quantité ne correspond pas à un nombre entier de pièce(s) une fois convertie.";
        // Sold by the piece this time, so the half is half a piece and the unit itself refuses it.
        QTest::newRow("half a piece") << "RETAIL" << 12.0 << "CARTON"
                                      << "0,5" << 30.0 << "Cette unité ne permet pas de quantité décimale.";
        QTest::newRow("kilograms") << "RETAIL" << 0.0 << "KG"
                                   << "2,5" << 30.0 << "";
        // A packaging of 1.5 is not a count of pieces but a content, so selling a fraction of it
        // at retail is allowed.
        QTest::newRow("litres of a bottle") << "RETAIL" << 1.5 << "BOUTEILLE"
                                            << "0,75" << 30.0 << "";
        QTest::newRow("zero") << "RETAIL" << 0.0 << "PIECE"
                              << "0" << 30.0 << "Entrez une quantité valide.";
        QTest::newRow("letters") << "RETAIL" << 0.0 << "PIECE"
                                 << "deux" << 30.0 << "Entrez une quantité valide.";
        // Over the stock by 0.00005: a difference this small is taken for rounding and accepted.
        QTest::newRow("within the tolerance") << "RETAIL" << 0.0 << "KG"
                                              << "20,00005" << 20.0 << "";
    }
    void quantityDialogRules()
    {
        QFETCH(QString, mode);
        QFETCH(double, packaging);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QFETCH(double, maximum);
        QFETCH(QString, error);
        // A packaging of 0 in the table stands for a product that has none.
        const std::optional<double> size = packaging > 0 ? std::optional<double>(packaging) : std::nullopt;
        // No error comes back as an empty optional, which is turned into the empty text that the
        // table uses for an accepted quantity.
        QCOMPARE(
            QuantityPromptDialog::validateRetailQuantity(mode, size, text, unit, false, maximum).value_or(""), error);
    }

    void longPressSellsByThePackaging()
    {
        QJsonObject carton = produit("p1", "Eau minérale", 30);
        carton.insert("unitOfMeasure", "CARTON");
        carton.insert("packagingSize", 12);
        Fixture f({ carton, produit("p2", "Savon", 5) });
        f.open();
        // Looks the tile up at each call, because the grid may have rebuilt it since the last one.
        const auto stockLine = [&](const QString& id) { return f.harness.find<CounterProductTile>(id)->look().stock; };
        // 30 / 12 gives 2 whole cartons, and 30 - 24 leaves 6 pieces.
        QCOMPARE(stockLine("p1"), "stock : 30 (= 2 carton + 6 pièce)");
        QCOMPARE(stockLine("p2"), "stock : 5");

        // A unit without decimals: no hint, and 2,5 refused.
        f.longPress("p2");
        QVERIFY(waitFor([&] { return f.numberField() != nullptr; }));
        QVERIFY(!f.harness.find("vendre-en"));
        QVERIFY(!f.harness.shows("Quantité décimale acceptée, ex. 2,5"));
        // The refusal keeps the dialog open, which is why the next entry can be typed without
        // another long press.
        f.enterNumber("2,5");
        QVERIFY(f.harness.shows("Cette unité ne permet pas de quantité décimale."));
        f.enterNumber("3");
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].quantity, 3.0);

        // Two whole cartons add 24 pieces.
        f.longPress("p1");
        QVERIFY(waitFor([&] { return f.harness.find("vendre-en") != nullptr; }));
        auto* modes = f.harness.find<QComboBox>("vendre-en");
        QCOMPARE(modes->itemText(0), "pièce (au détail)");
        QCOMPARE(modes->itemText(1), "Carton entier (= 12 pièce)");
        // The hint about decimals follows the way of selling: absent for whole pieces, it appears
        // for cartons, where half a one can be sold.
        modes->setCurrentIndex(1);
        QVERIFY(f.harness.shows("Quantité décimale acceptée, ex. 2,5"));
        // 3 × 12 = 36 pieces against 30 in stock. The message gives the stock in pieces although
        // the entry was in cartons.
        f.enterNumber("3");
        QVERIFY(f.harness.shows("Stock insuffisant : il ne reste que 30 en stock."));
        f.enterNumber("2");
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 2; }));
        // The cart counts in pieces: 24 and not 2, so its stock checks need no conversion.
        QCOMPARE(f.screen->cart()[1].quantity, 24.0);
        QCOMPARE(f.screen->confirmation(), "Eau minérale ajouté (×24)");
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        // The two sides of the limit: below 760 the cart goes under the products, from 760 on it
        // stands beside them.
        QTest::newRow("759") << 759 << true;
        QTest::newRow("760") << 760 << false;
        QTest::newRow("1200") << 1200 << false;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QJsonArray products;
        for (int i = 1; i <= 6; ++i)
            products.append(produit(QString("p%1").arg(i), QString("Article %1").arg(i), 10));
        Fixture f(products);
        f.open();
        f.harness.resize(width);
        f.harness.settle();
        QCOMPARE(f.screen->width(), width);
        QCOMPARE(f.screen->isStacked(), stacked);
        QWidget* products_ = f.harness.find("product-area");
        QWidget* cart = f.harness.find("cart-area");
        // Both areas are placed in the screen's coordinates, since they need not have the same
        // parent.
        const QPoint cartAt = cart->mapTo(f.screen, QPoint(0, 0));
        const QPoint productsAt = products_->mapTo(f.screen, QPoint(0, 0));
        QCOMPARE(cartAt.x() > productsAt.x(), !stacked);
        // The margin of 100 tells a cart placed under the products from one beside them that
        // starts slightly lower.
        QCOMPARE(cartAt.y() > productsAt.y() + 100, stacked);
        // Tiles no wider than 190, as many as fit.
        auto* grid = f.harness.find<CounterProductGrid>("product-list");
        QVERIFY(grid->item(0)->width() <= CounterProductGrid::maxTileWidth);
        // An integer division rounded up: the viewport plus one spacing, divided by a tile's
        // greatest width plus its spacing. Rounding up gives enough columns for no tile to exceed
        // the maximum; rounding down would stretch them beyond it.
        QCOMPARE(grid->columnCount(),
            (grid->viewport()->width() + CounterProductGrid::spacing + CounterProductGrid::maxTileWidth
                + CounterProductGrid::spacing - 1)
                / (CounterProductGrid::maxTileWidth + CounterProductGrid::spacing));

        // The cart's share grows with its lines.
        const QList<int> flex { 1, 2, 2, 3, 3, 3, 4 };
        QCOMPARE(f.screen->cartFlex(), flex[0]);
        for (int i = 1; i <= 6; ++i) {
            f.tap(QString("p%1").arg(i));
            QCOMPARE(f.screen->cartFlex(), flex[i]);
        }
        QVERIFY(f.harness.shows("Panier (6)"));
        // The "added" pill sits over the products beside the cart, leaving the cart's band readable.
        QWidget* pill = f.harness.find("confirmation-ajout");
        QWidget* band = f.harness.find("bandeau-panier");
        QVERIFY(pill->isVisible());
        // Pill and band are compared in the screen's coordinates, as their own positions are
        // relative to different parents.
        const QRect pillAt(pill->mapTo(f.screen, QPoint(0, 0)), pill->size());
        const QRect bandAt(band->mapTo(f.screen, QPoint(0, 0)), band->size());
        QVERIFY(!pillAt.intersects(bandAt));
        QCOMPARE(pillAt.left(), 24);
        // QRect::right() is the last pixel inside, left + width - 1, so width - 25 leaves a margin
        // of 24, the same as on the left.
        if (stacked)
            QCOMPARE(pillAt.right(), width - 25);
        else
            QVERIFY(pillAt.right() < bandAt.left());
    }

    void largeCatalogueBuildsOnlyWhatIsInView()
    {
        QJsonArray products;
        // The codes have 13 digits, "20000" followed by the index on 8 digits: index 42 gives
        // 2000000000042. The scan further down rebuilds one with the same formula.
        for (int i = 0; i < 3000; ++i)
            products.append(produit(QString("p%1").arg(i), QString("Article %1").arg(i), 10,
                QString("20000%1").arg(i, 8, 10, QLatin1Char('0'))));
        Fixture f(products);
        f.open();
        auto* grid = f.harness.find<CounterProductGrid>("product-list");
        QCOMPARE(grid->itemCount(), 3000);
        // At least one tile must exist, or the limit on the next line would be met by a grid that
        // shows nothing.
        QVERIFY(grid->builtItemCount() > 0);
        QVERIFY(grid->builtItemCount() < 100);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        f.harness.settle();
        // item() gives null for a product whose tile is not built. After scrolling to the end the
        // last one exists, and the first has been let go.
        QVERIFY(grid->item(2999) && !grid->item(0));
        QVERIFY(grid->builtItemCount() < 100);
        // A scan of the product in view adds it; the emptied search shows the whole list from the top.
        const QString last = grid->item(2999)->objectName();
        f.search()->setText(QString("20000%1").arg(last.mid(1).toInt(), 8, 10, QLatin1Char('0')));
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].productId, last);
        f.harness.settle();
        QCOMPARE(grid->itemCount(), 3000);
        // Emptying the search also scrolls back: the first tile is built again and the last one is
        // gone.
        QVERIFY(grid->item(0) && !grid->item(2999));
    }

    void reloadsWhileWatchedOnResumeAndOnSyncTick()
    {
        Fixture f({ produit("p1", "Lait", 10) });
        f.open();
        QSignalSpy products(f.screen.data(), &NewSaleScreen::productsLoaded);
        QSignalSpy till(f.screen.data(), &NewSaleScreen::tillStateLoaded);
        f.harness.settle();
        // What the opening started has ended: only later reloads count.
        QVERIFY(waitUntilQuiet());
        // The spies are emptied once the opening has gone quiet, otherwise a late signal from it
        // would be counted as a reload.
        products.clear();
        till.clear();

        f.t.clock.advance(NewSaleScreen::refreshIntervalMs);
        // One interval gives one reload of each, the products and the state of the till.
        QVERIFY(waitFor([&] { return products.size() == 1 && till.size() == 1; }));

        // Another screen on top: the 300 s pass without a reload.
        f.harness.navigator()->push(new QLabel("Paiement"));
        f.harness.settle();
        // The same interval that caused a reload just above: what makes the difference is the
        // screen on top.
        f.t.clock.advance(NewSaleScreen::refreshIntervalMs);
        QVERIFY(waitUntilQuiet());
        // waitUntilQuiet() comes first, as a reload that was started but not finished would not
        // show in the count yet.
        QCOMPARE(products.size(), 1);
        f.harness.navigator()->pop();
        f.harness.settle();

        // In the background: nothing; back to the front: at once.
        f.screen->didChangeAppLifecycleState(Qt::ApplicationHidden);
        f.t.clock.advance(NewSaleScreen::refreshIntervalMs);
        QVERIFY(waitUntilQuiet());
        QCOMPARE(products.size(), 1);
        // The clock is not moved here, so the reload comes from the return to the front and not
        // from the timer.
        f.screen->didChangeAppLifecycleState(Qt::ApplicationActive);
        QVERIFY(waitFor([&] { return products.size() == 2 && till.size() == 2; }));

        // A sync tick reloads the catalogue, not the till.
        prevenirLesEcrans(f.t.container);
        QVERIFY(waitFor([&] { return products.size() == 3; }));
        QVERIFY(waitUntilQuiet());
        // Still 2: the tick is about synchronised data, and the till's state is left to the timer
        // and to the return to the front.
        QCOMPARE(till.size(), 2);
    }

    void theCartIsFrozenWhileThePaymentScreenIsOpen()
    {
        QJsonObject phone = produit("p1", "Téléphone", 2);
        phone.insert("tracksSerialNumbers", true);
        Fixture f({ phone, produit("p2", "Savon", 10, "3017620422003"), produit("p3", "Riz", 10) });
        // The server takes its time for the phone's units: the cashier goes to payment meanwhile.
        f.t.server.on("GET", productsPath + "/p1/serial-units",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "u1" }, { "shopId", "shop-1" }, { "productId", "p1" },
                                   { "serialNumber", "352099001761481" }, { "status", "IN_STOCK" },
                                   { "recordedAt", "2026-03-01T08:00:00Z" } } })
                .delayed(1500));
        f.open();
        f.tap("p2");
        f.tap("p2");
        f.tap("p3");
        // Leaves an undo on offer. With the phone's units still on their way and a scan not yet
        // read, three things are now ready to change the cart after payment has opened.
        QVERIFY(f.harness.click("retirer-1"));
        QVERIFY(f.harness.shows("Riz retiré du panier."));
        f.tap("p1");
        // No Enter follows, so the burst still waits for its delay when the payment button is
        // clicked.
        f.typeAt("3017620422003", 10);
        QVERIFY(f.harness.click("passer-au-paiement"));
        QVERIFY(waitFor([&] { return f.harness.find("paiement-total-montant") != nullptr; }));
        const QString shown = f.harness.find<QLabel>("paiement-total-montant")->text();
        // Two soaps at 1000. This text is compared again with the receipt, so that the customer
        // pays what was shown.
        QCOMPARE(shown, formatMoneyForDocument(2000, "XAF"));

        // The phone's units arrive, the scan's wait ends, the undo is tried: none of it reaches the cart.
        QVERIFY(waitFor([&] { return f.t.server.count("GET", productsPath + "/p1/serial-units") == 1; }));
        QVERIFY(waitUntilQuiet());
        f.harness.settle();
        // The units have arrived, but their dialog must not open over the payment screen.
        QVERIFY(!f.harness.find("imei"));
        // Goes past the debounce time, so that a scan still pending would be read by now.
        f.t.clock.advance(NewSaleScreen::scanDebounceMs + 10);
        QVERIFY(waitUntilQuiet());
        f.harness.settle();
        // The click is expected to fail: the undo is no longer there to be used.
        QVERIFY(!f.harness.click("snack-bar-action"));
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.units("p2"), 2);

        QVERIFY(f.harness.click("paiement-confirmer"));
        QVERIFY(waitFor([&] { return qobject_cast<ReceiptScreen*>(f.harness.navigator()->top()); }));
        QVERIFY(f.harness.shows(shown));
        // value(0) gives an empty object when nothing is queued, so the size check below fails
        // cleanly where first() would be invalid on an empty list.
        const QJsonObject body = f.queuedSaleBodies().value(0);
        const QJsonArray items = body["items"].toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]["productId"].toString(), "p2");
        QCOMPARE(items[0]["quantity"].toDouble(), 2.0);
        double paid = 0;
        for (const QJsonValue& payment : body["payments"].toArray())
            paid += payment["amount"].toDouble();
        // Cart, screen, receipt and payload must agree: the payments add up to the 2000 shown.
        QCOMPARE(paid, 2000.0);
    }

    // A keyboard-wedge scanner's burst is read wherever the focus sits; ordinary typing stays where it goes.
    void aScannerBurstIsReadWhateverHasTheFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("the discount field") << "valeur-remise";
        QTest::newRow("the pay button") << "passer-au-paiement";
        QTest::newRow("nothing") << "";
    }
    void aScannerBurstIsReadWhateverHasTheFocus()
    {
        QFETCH(QString, focus);
        Fixture f({ produit("p1", "Lait", 10, "3017620422003"), produit("p2", "Riz", 10) });
        f.open();
        // Ready to scan as it opens.
        QCOMPARE(f.harness.window()->focusWidget(), f.search());
        f.tap("p2");
        // Shows the discount field with nothing in it, so it can take the focus without changing
        // the total.
        f.chooseDiscount("FIXED", "");
        QWidget* target = f.harness.window();
        if (focus.isEmpty()) {
            // With no focused widget left, the keys go to the window itself, the default target
            // set above.
            f.harness.window()->focusWidget()->clearFocus();
        } else {
            target = f.harness.find(focus);
            target->setFocus();
        }
        f.typeInto(target, "3017620422003", 10);
        // Lets a burst that was not ended by Enter be recognised as finished.
        f.t.clock.advance(100);
        QVERIFY(waitFor([&] { return f.units("p1") == 1; }));
        f.harness.settle();
        // Checked a second time once all has settled, since waitFor() stops as soon as the count
        // is 1 and would miss a later double.
        QCOMPARE(f.units("p1"), 1);
        QCOMPARE(f.units("p2"), 1);
        // Digits that landed in the discount field have to be taken out again, or the code would
        // become a discount. The total of 2000, one Lait and one Riz, confirms it.
        QCOMPARE(f.harness.find<QLineEdit>("valeur-remise")->text(), "");
        QCOMPARE(f.screen->total(), 2000.0);
        QCOMPARE(f.search()->text(), "");

        // A scanner that ends its code with Enter; then a cashier's typing, which stays in the discount field.
        f.typeInto(target, "3017620422003", 10);
        QTest::keyClick(target, Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.units("p1") == 2; }));
        auto* discount = f.harness.find<QLineEdit>("valeur-remise");
        discount->setFocus();
        // At 200 ms between keys this is a cashier. The cart holds two Lait and one Riz, so the
        // total is 3000 - 500 = 2500.
        f.typeInto(discount, "500", 200);
        f.t.clock.advance(100);
        f.harness.settle();
        QCOMPARE(discount->text(), "500");
        QCOMPARE(f.screen->total(), 2500.0);
        QCOMPARE(f.units("p1"), 2);

        // A key held down repeats as fast as a scanner: it is still typing.
        for (int i = 0; i < 5; ++i) {
            // The last argument marks an auto-repeat: the first event is the real press, and the
            // four after it are repeats.
            QKeyEvent held(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, "0", i > 0);
            QApplication::sendEvent(discount, &held);
            f.t.clock.advance(10);
        }
        f.t.clock.advance(100);
        f.harness.settle();
        // "500" followed by five zeros: every repeat stayed in the field and none was taken for a
        // scan.
        QCOMPARE(discount->text(), "50000000");
        QCOMPARE(f.search()->text(), "");
    }

    // The search field's « × » is there while the list is filtered by a query, and only then: a scanned code
    // leaves the field empty and the « × » gone, however it was read.
    void theClearButtonShowsOnlyWithAQuery_data()
    {
        QTest::addColumn<bool>("inTheField");
        QTest::addColumn<bool>("withReturn");
        QTest::newRow("in the field, ended by Enter") << true << true;
        QTest::newRow("in the field, without Enter") << true << false;
        QTest::newRow("with the focus nowhere") << false << true;
    }
    void theClearButtonShowsOnlyWithAQuery()
    {
        QFETCH(bool, inTheField);
        QFETCH(bool, withReturn);
        Fixture f({ produit("p1", "Lait", 10, "3017620422003"), produit("p2", "Riz", 10) });
        f.open();
        // Qt creates the button of an action placed in a line edit, without an object name of the
        // test's choosing, so it is recognised by the tooltip of its action.
        const auto clearButton = [&f]() -> QToolButton* {
            for (QToolButton* button : f.search()->findChildren<QToolButton*>())
                if (button->defaultAction() && button->defaultAction()->toolTip() == "Effacer la recherche")
                    return button;
            return nullptr;
        };
        const auto clearShown = [&] { return clearButton() && clearButton()->isVisible(); };
        QVERIFY(!clearShown());
        // Slow enough to be a search, so the query stays in the field and the button has a reason
        // to show.
        f.typeAt("ri", 300);
        QVERIFY(clearShown());
        QTest::mouseClick(clearButton(), Qt::LeftButton);
        f.harness.settle();
        QCOMPARE(f.search()->text(), "");
        QVERIFY(!clearShown());

        // Three scans in a row, because a state left behind by one would show up only in the next.
        for (int scan = 1; scan <= 3; ++scan) {
            // A pause that separates this burst from the keys before it, so that its pace is
            // judged afresh.
            f.t.clock.advance(1000);
            QWidget* target = f.search();
            if (inTheField) {
                f.search()->setFocus();
            } else {
                // Looked up at each turn, as the focus may have returned somewhere after the
                // previous scan.
                if (QWidget* focused = f.harness.window()->focusWidget())
                    focused->clearFocus();
                target = f.harness.window();
            }
            f.typeInto(target, "3017620422003", 10);
            if (withReturn)
                QTest::keyClick(target, Qt::Key_Return);
            f.t.clock.advance(100);
            QVERIFY(waitFor([&] { return f.units("p1") == scan; }));
            f.harness.settle();
            QCOMPARE(f.search()->text(), "");
            QVERIFY2(!clearShown(), qPrintable(QString("after scan %1").arg(scan)));
        }
    }

    // Codes read while « Plusieurs produits partagent ce code » waits for its answer are each added, in the
    // order read, once it is answered; none is swallowed by the question.
    void codesReadDuringTheSharedCodeQuestionAreAddedInOrder()
    {
        Fixture f({ produit("p1", "Lait", 10, "3017620422003"), produit("p2", "Lait entier", 10, "3017620422003"),
            produit("p3", "Riz", 10, "6111245678901"), produit("p4", "Sucre", 10, "5449000000996") });
        f.open();
        f.typeInto(f.search(), "3017620422003", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.harness.find("code-partage") != nullptr; }));
        f.harness.settle();
        // The catalogue read again behind the question (a sync tick) leaves the focus with the question.
        QSignalSpy products(f.screen.data(), &NewSaleScreen::productsLoaded);
        prevenirLesEcrans(f.t.container);
        QVERIFY(waitFor([&] { return products.size() == 1; }));
        f.harness.settle();
        QWidget* focused = f.harness.window()->focusWidget();
        // The counter normally gives the focus to its search field, and doing so behind a question
        // would send the cashier's keys to the wrong place.
        QVERIFY(focused != f.search());
        // Keys go to the widget that has the focus, or to the window if none does, as they would
        // from a real scanner.
        QWidget* target = focused ? focused : f.harness.window();
        for (const QString& code :
            { QStringLiteral("6111245678901"), QStringLiteral("5449000000996"), QStringLiteral("6111245678901") }) {
            f.typeInto(target, code, 10);
            QTest::keyClick(target, Qt::Key_Return);
            f.t.clock.advance(100);
            f.harness.settle();
        }
        // Still asked, nothing added behind it.
        QVERIFY(f.harness.find("code-partage") != nullptr);
        QVERIFY(f.screen->cart().isEmpty());
        QVERIFY(f.harness.click("code-choix-1"));
        // The choice adds p2, then the three waiting codes give p3, p4 and p3 again: three lines,
        // with two units of p3. Waiting for the size alone could stop before the last code.
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 3 && f.units("p3") == 2; }));
        QStringList order;
        for (const CartLine& line : f.screen->cart())
            order << line.productId;
        // p3 comes before p4 because it was read first; its second reading raises the same line
        // and does not move it.
        QCOMPARE(order, QStringList({ "p2", "p3", "p4" }));
        QCOMPARE(f.units("p1"), 0);
        QCOMPARE(f.units("p4"), 1);
    }

    void theNextCounterSellsWhatTheSaleLeft_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent at once") << true;
        QTest::newRow("still queued") << false;
    }
    // The counter the cashier opens after a sale sells from the stock the sale left, whether it reached the server
    // or still waits: it shows that stock, and its scans find the product as it now stands, not as the last
    // counter knew it.
    void theNextCounterSellsWhatTheSaleLeft()
    {
        QFETCH(bool, sent);
        Fixture f({});
        // The server's stock follows the sales it accepts.
        auto stock = std::make_shared<double>(2);
        f.t.server.on("GET", productsPath, [stock](const RecordedRequest&) {
            return FakeResponse::json(QJsonArray { produit("p1", "Sardines", *stock, "6000079585952") });
        });
        f.t.server.on("POST", "/api/shops/shop-1/sales", [stock, sent](const RecordedRequest&) {
            // The refusal leaves the server at 2 and the sale in the queue. The next counter has
            // to find 2 - 1 = 1 by itself, where in the other row the server already answers 1.
            if (!sent)
                return FakeResponse::json(QJsonObject { { "message", "Maintenance" } }, 503);
            *stock -= 1;
            return FakeResponse::json(QJsonObject {}, 201);
        });
        const auto scan = [&] {
            f.typeAt("6000079585952", 10);
            QTest::keyClick(f.search(), Qt::Key_Return);
            f.harness.settle();
        };
        f.open();
        const auto stockLine = [&] { return f.harness.find<CounterProductTile>("p1")->look().stock; };
        QCOMPARE(stockLine(), "stock : 2");
        scan();
        QVERIFY(waitFor([&] { return f.units("p1") == 1; }));
        f.payInCash();
        // Awaited in both rows, since a refused sale is sent too; the quiet that follows lets its
        // outcome be recorded before the next counter opens.
        QVERIFY(waitFor([&] { return f.t.server.count("POST", "/api/shops/shop-1/sales") == 1; }));
        QVERIFY(waitUntilQuiet());

        f.open();
        // The tile is looked for first: until the products are shown it does not exist, and
        // stockLine() would read through a null pointer.
        QVERIFY(waitFor([&] { return f.harness.find<CounterProductTile>("p1") && stockLine() == "stock : 1"; }));
        QCOMPARE(f.search()->text(), "");
        QCOMPARE(f.harness.window()->focusWidget(), f.search());
        scan();
        QVERIFY(waitFor([&] { return f.units("p1") == 1; }));
        // One unit was left and the scan before took it. Refusing this one shows that the scans
        // use the same stock as the tile, not the 2 that the first counter knew.
        scan();
        QVERIFY(waitFor([&] { return f.harness.shows("Stock insuffisant : Sardines n'a plus de stock disponible."); }));
        QCOMPARE(f.units("p1"), 1);
    }

    // A product made on this device and sold at once: the counter's own sending pass sends it first.
    void aSaleGoesAfterTheProductItNames()
    {
        Fixture f({ produit("p1", "Lait", 10) });
        enregistrerLeCatalogue(f.t.container);
        enregistrerSynchronisationDesVentes(f.t.container);
        const QString creations = "/api/shops/shop-1/products";
        auto refusals = std::make_shared<int>(1);
        f.t.server.on("POST", creations, [refusals](const RecordedRequest& r) {
            // The counter is read, then lowered: the first request finds 1 and is refused, the
            // second finds 0 and goes through, as do any others after it.
            if ((*refusals)-- > 0)
                return FakeResponse::json(QJsonObject { { "message", "Maintenance" } }, 503);
            // The answer is the product as it was sent, completed with what the server adds; the
            // initial stock becomes the current one.
            QJsonObject p = r.json().toObject();
            p.insert("shopId", "shop-1");
            p.insert("currency", "XAF");
            p.insert("currentStock", p.value("initialStock"));
            return FakeResponse::json(p, 201);
        });
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::json(QJsonObject {}, 201));
        // Offline while the product is made, so its creation waits in the queue and the counter
        // opens on a product unknown to the server.
        f.t.connectivity.setOnline(false);
        ProductCreatedPayload fiche;
        fiche.name = "Bissap";
        fiche.salePrice = 700;
        const Product made = await(f.t.container.read(catalogRepositoryProvider).addProduct("shop-1", fiche, 5));
        f.open();
        f.t.connectivity.setOnline(true);
        await(f.t.container.read(catalogRepositoryProvider).flushCreations()); // refused once
        QCOMPARE(f.t.server.count("POST", creations), 1);
        f.t.clock.advance(31'000);

        f.tap(made.id);
        f.payInCash();
        QVERIFY(waitFor([&] { return f.t.server.count("POST", "/api/shops/shop-1/sales") == 1; }));
        QStringList order;
        for (const RecordedRequest& request : f.t.server.requests())
            if (request.method == "POST")
                order.append(request.path);
        // The refused creation, its second attempt, then the sale. A sale sent before the product
        // existed would name something that the server cannot find.
        QCOMPARE(order, (QStringList { creations, creations, "/api/shops/shop-1/sales" }));
        const QJsonArray items = f.t.server.requestsTo("POST", "/api/shops/shop-1/sales")[0].json()["items"].toArray();
        // The product keeps the id given on the device, so the line of the sale still points to it
        // after it has been sent.
        QCOMPARE(items[0]["productId"].toString(), made.id);
    }

    // A product added a second time becomes frequent: its chip waits for the next sale's counter, so the chips and
    // the search field stay where the cashier's hand is.
    void theFrequentRowAppearsOnlyBetweenSales()
    {
        QJsonObject p1 = produit("p1", "Jus de bissap", 10);
        p1.insert("category", "Boissons");
        QJsonObject p2 = produit("p2", "Savon", 10);
        p2.insert("category", "Hygiène");
        Fixture f({ p1, p2 });
        f.open();
        QLineEdit* search = f.search();
        // The position of the field before any product is frequent, compared again after the row
        // has something to show.
        const int top = search->mapTo(f.screen.data(), QPoint()).y();
        f.tap("p1");
        f.tap("p1");
        // findChild() also finds hidden widgets: the chip is already made, and it is its row that
        // stays hidden until the next counter.
        QVERIFY(waitFor([&] { return f.screen->findChild<QPushButton*>("frequent-p1") != nullptr; }));
        f.harness.settle();
        QVERIFY(!f.harness.find("frequent-products-list")->isVisible());
        QCOMPARE(search->mapTo(f.screen.data(), QPoint()).y(), top);

        f.payInCash();
        f.open();
        // The same container serves both counters, and what was learned in the first sale is there
        // for the second to show from its opening.
        QVERIFY(waitFor([&] { return f.harness.find("frequent-products-list")->isVisible(); }));
        QVERIFY(f.screen->findChild<QPushButton*>("frequent-p1")->isVisible());
    }

    // A counter opened again takes the last one's catalogue and index while they are what it reads; the server's
    // new code for a product still reaches the new counter's scans.
    void aCounterOpenedAgainScansTheCodesItReads()
    {
        Fixture f({ produit("p1", "Lait", 10, "3017620422003") });
        f.open();
        // Scanning the old code first makes sure that this counter has its codes in use before the
        // product gets a new one.
        f.typeAt("3017620422003", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.units("p1") == 1; }));
        f.harness.navigator()->pop();
        QVERIFY(waitFor([&] { return f.screen.isNull(); }));

        f.t.server.on(
            "GET", productsPath, FakeResponse::json(QJsonArray { produit("p1", "Lait", 10, "5449000000996") }));
        // Pushed by hand and not through open(), because the spy has to live on to count the timed
        // reading as well as the first.
        f.screen = new NewSaleScreen(f.t.container, boutiqueDeLOrganisation());
        QSignalSpy loaded(f.screen.data(), &NewSaleScreen::productsLoaded);
        f.harness.pushKeepingResult(f.screen, f.result, &f.closed);
        QVERIFY(waitFor([&] { return !loaded.isEmpty(); }));
        f.harness.settle();
        // The counter's timed reading of the server brings the new code.
        f.t.clock.advance(NewSaleScreen::refreshIntervalMs);
        // The first signal belongs to the opening, which may still show the catalogue kept from
        // before; the second one comes after the timed reading.
        QVERIFY(waitFor([&] { return loaded.size() >= 2; }));
        f.harness.settle();
        f.typeAt("5449000000996", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return f.units("p1") == 1; }));
    }

    // The products show before the shop's variants are read: a variant's code read as soon as they show waits for
    // them and adds the variant, not nothing.
    void aVariantScannedAsTheProductsShowIsFound()
    {
        QJsonObject shirt = produit("p1", "Chemise", 0);
        shirt.insert("variantAxis1Label", "Taille");
        Fixture f({ shirt, produit("p2", "Lait", 10, "3017620422003") });
        // Takes the place of the empty list of the fixture. The code belongs to the variant, and
        // the product itself has none.
        f.t.server.on("GET", "/api/shops/shop-1/product-variants",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "v1" }, { "productId", "p1" }, { "axis1Value", "XL" },
                { "salePrice", 7000 }, { "currency", "XAF" }, { "barcode", "2000000000015" }, { "currentStock", 4 },
                { "active", true } } }));
        // A first counter keeps the server's catalogue on the device; the next one opens on it.
        f.open();
        f.harness.navigator()->pop();
        QVERIFY(waitFor([&] { return f.screen.isNull(); }));
        f.screen = new NewSaleScreen(f.t.container, boutiqueDeLOrganisation());
        f.harness.pushKeepingResult(f.screen, f.result, &f.closed);
        // Waits for the tiles to show and not for productsLoaded, so that the scan comes as early
        // as a cashier could make it.
        QVERIFY(waitFor([&] {
            auto* grid = f.harness.find<CounterProductGrid>("product-list");
            return grid && grid->property("itemCount").toInt() > 0;
        }));
        f.typeAt("2000000000015", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return !f.screen->cart().isEmpty(); }));
        // The line carries the id of the variant: the scan chose the size XL without opening the
        // variant picker.
        QCOMPARE(f.screen->cart().first().variantId, QString("v1"));
    }

    void categoryChipsFilterAndCutLongNames()
    {
        const QString longName = "Produits d'entretien ménager et de nettoyage pour toute la maison";
        QJsonObject p1 = produit("p1", "Jus de bissap", 10);
        p1.insert("category", "Boissons");
        QJsonObject p2 = produit("p2", "Jus de gingembre", 10);
        // The spaces around the name must not make a second category: the chip "Boissons" is
        // expected to hold both drinks, hence the count of 2 further down.
        p2.insert("category", " Boissons ");
        QJsonObject p3 = produit("p3", "Javel", 10);
        p3.insert("category", longName);
        Fixture f({ p1, p2, p3 });
        f.open();
        auto* grid = f.harness.find<CounterProductGrid>("product-list");
        QVERIFY(f.harness.find("rayon-tous")->isVisible());
        // The chip keeps the full category in its object name and its tooltip. Only the visible
        // text is cut, and it ends with the ellipsis character U+2026.
        auto* cut = f.harness.find<QPushButton>("rayon-" + longName);
        QVERIFY(cut->text().endsWith(QChar(0x2026)));
        QCOMPARE(cut->toolTip(), longName);
        QVERIFY(f.harness.click("rayon-Boissons"));
        f.harness.settle();
        QCOMPARE(grid->itemCount(), 2);
        // A search hides the chips; the chosen category still filters.
        f.typeAt("gin", 200);
        f.harness.settle();
        QVERIFY(!f.harness.find("rayon-tous")->isVisible());
        // Of the two drinks only "Jus de gingembre" contains "gin", so the category and the query
        // apply together.
        QCOMPARE(grid->itemCount(), 1);
        QCOMPARE(grid->item(0)->objectName(), "p2");
    }
};

QUARNET_TEST(TestNewSaleScreen)

} // namespace tst_new_sale_screen

#include "tst_new_sale_screen.moc"
