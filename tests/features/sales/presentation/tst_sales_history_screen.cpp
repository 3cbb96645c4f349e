/*
 * Drives the sales history screen against a scripted server, a local database and a switchable
 * network, then checks what is drawn, what is queued and what was requested. Tests that need the
 * whole screen build a Fixture, which scripts the default routes, and then call open(), which
 * returns once the first load is signalled. The order matters: a route or network change made
 * before open() shapes that first load, one made after it only touches later actions. Expected
 * amounts go through the same formatting helpers as the app or are written out in full. The last
 * two tests need no Fixture and check date texts, tile texts and tile layout directly.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/customer/data/customer_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/sale_history_tile.h"
#include "features/sales/presentation/sales_history_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_sales_history_screen {

namespace {

// Shared by the scripted answers, the return route built on it and the request lookups, so a stub
// and its check cannot name different routes.
const QString salesPath = QStringLiteral("/api/shops/shop-1/sales");

// Builds one sale as the server would send it. The single item, the subtotal and the single
// payment all equal total, so the figures agree. Any due above 0 turns that payment into CREDIT
// for the whole total, even if less is left: vente("s1", 50, 20.345) is a 50 credit sale with
// 20.345 still owed.
QJsonObject vente(const QString& id, double total, double due = 0)
{
    QJsonObject sale { { "id", id }, { "clientSaleId", QString("c-" + id) }, { "shopId", "shop-1" },
        { "subtotal", total }, { "totalAmount", total }, { "currency", "XAF" }, { "createdAt", "2026-03-02T07:00:00Z" },
        { "cancellable", true }, { "returnable", true }, { "documentNumber", QString("V-" + id) },
        { "createdByUserEmail", "awa.ndiaye@example.com" },
        { "items",
            QJsonArray { QJsonObject {
                { "productId", "p1" }, { "quantity", 1 }, { "unitPrice", total }, { "productName", "Riz" } } } },
        { "payments", QJsonArray { QJsonObject { { "method", due > 0 ? "CREDIT" : "CASH" }, { "amount", total } } } } };
    // Without a debt these keys are absent rather than zero, and the sale has no customer.
    if (due > 0) {
        sale.insert("creditAmount", due);
        sale.insert("amountDue", due);
        sale.insert("settled", false);
        sale.insert("customerId", "cust-1");
        sale.insert("customerName", "Mme Ekane");
    }
    return sale;
}

// The base is built before the members, so its clock exists when the harness takes it. Members are
// also destroyed before the base, so the harness is gone before the container the screen was built
// with.
struct Fixture : SignedInFixture
{
    explicit Fixture(const QString& role = "OWNER") : SignedInFixture(true, role), harness(QSize(1280, 720), t.clock)
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // The default pair many tests count on: s1 owes all of its 5000, s2 was paid 1500 in cash.
        // Only s1 therefore has something to repay.
        t.server.on("GET", salesPath, FakeResponse::json(QJsonArray { vente("s1", 5000, 5000), vente("s2", 1500) }));
        t.server.on("GET", "/api/shops/shop-1/sellers", FakeResponse::json(QJsonArray {}));
    }
    // Call it after scripting whatever the first load must see. A failed QVERIFY here leaves
    // open() only: the test is marked failed, but its body goes on.
    void open()
    {
        screen = new SalesHistoryScreen(t.container, boutiqueDeLOrganisation());
        QVERIFY(harness.showAndWait(screen.data(), &SalesHistoryScreen::loaded));
    }

    ScreenHarness harness;
    // Does not own the screen, and turns null if the screen is destroyed.
    QPointer<SalesHistoryScreen> screen;
};

} // namespace

// QtTest runs each private slot as a test of its own, except the _data slots, which supply the
// rows of the slot they are named after. The class holds no fields, so nothing carries over from
// one test to the next.
class TestSalesHistoryScreen : public QObject
{
    Q_OBJECT
private slots:
    void offlineHistoryShowsTheSnapshotAndARepaymentIsQueued()
    {
        Fixture f;
        await(f.t.container.read(salesRepositoryProvider).listSales("shop-1")); // the copy kept on the device
        // Must stay between the read above and open(): the read needs the server, and the first
        // load of the screen must find it gone so that it falls back on the copy.
        f.t.connectivity.setOnline(false);
        f.open();
        QCOMPARE(f.screen->sales().size(), 2);
        QVERIFY(f.screen->fromCache());
        QVERIFY(f.harness.find("donnees-en-cache"));
        QVERIFY(!f.harness.find("charger-plus"));
        const QString due = "Reste dû : " + formatMoneyForDocument(5000, "XAF");
        QVERIFY(f.harness.shows(due));
        QVERIFY(f.harness.shows("Mme Ekane"));
        QVERIFY(f.harness.shows("Par Awa"));

        QVERIFY(f.harness.click("rembourser"));
        QVERIFY(waitFor([&] { return f.harness.find("montant-remboursement") != nullptr; }));
        QVERIFY(f.harness.shows("Reste dû : " + formatMoneyForDocument(5000, "XAF")));
        f.harness.find<QLineEdit>("montant-remboursement")->setText("2000");
        // The spy is set before the click because the signal may come during it. wait() only
        // notices signals emitted after it starts, hence the isEmpty() test in front of it.
        QSignalSpy done(f.screen.data(), &SalesHistoryScreen::actionFinished);
        QVERIFY(f.harness.click("encaisser-remboursement"));
        QVERIFY(!done.isEmpty() || done.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows("Remboursement enregistré sur ce téléphone, envoyé dès le retour du réseau."));
        // 5000 owed less the 2000 just typed gives 3000, worked out on the device: the server has
        // not heard of the repayment yet.
        QVERIFY(f.harness.shows("Reste dû : " + formatMoneyForDocument(3000, "XAF")));
        const QList<PendingOperation> queued
            = await(f.t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1")));
        QCOMPARE(queued.size(), 1);
        // The queue carries the amount received, 2000, not the 3000 that remains, and names the
        // sale it pays.
        QCOMPARE(queued.first().payload.value("amount").toDouble(), 2000.0);
        QCOMPARE(queued.first().payload.value("saleId").toString(), QStringLiteral("s1"));
    }

    // A sale whose item is of the wrong type: its payments that read are money the shop took, and the banner
    // counts them, not 0.
    void theUnsentSalesBannerCountsThePaymentsOfADamagedSale()
    {
        Fixture f;
        // The quantity is a word instead of a number. Of the payments, 1500 in cash and 700 on
        // credit can be read, and "500" is a string and is left out: the banner must say 2200,
        // neither 0 nor 2700.
        const QJsonObject damaged { { "clientSaleId", "v1" },
            { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", "deux" } } } },
            { "payments",
                QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 1500 } },
                    QJsonObject { { "method", "CREDIT" }, { "amount", 700 } },
                    QJsonObject { { "method", "CASH" }, { "amount", "500" } } } } };
        // Queued straight in the database, before the screen opens, so no real sale has to be made
        // with a broken item.
        ecrireEnFile(f.database.open(), operationEnFile("a", "SALE_CREATED", f.t.clock.now(), damaged));
        f.open();
        // Polled instead of checked at once: the test does not assume that the banner is ready
        // when loaded is emitted.
        QTRY_VERIFY(f.harness.find("ventes-non-envoyees-titre"));
        QCOMPARE(f.harness.find<QLabel>("ventes-non-envoyees-titre")->text(),
            "1 vente de ce téléphone n’est pas encore arrivée au serveur (" + formatMoneyWhole(2200, "XAF") + ")");
    }

    // A full page of 50 means more may follow, a shorter one ends the list. Here 50 then 10 sales
    // give 60, and the button to load more goes away.
    void pagesOfFiftyAndLoadMore()
    {
        Fixture f;
        f.t.server.on("GET", salesPath, [](const RecordedRequest& r) {
            // A missing page parameter also reads as 0, so a first request that leaves it out
            // still gets the full page.
            const int page = r.query.queryItemValue("page").toInt();
            QJsonArray sales;
            // The page number is part of the id (p0-3, p1-3), so no sale repeats across pages and
            // the 60 expected later are 60 different sales.
            for (int i = 0; i < (page == 0 ? 50 : 10); ++i)
                sales.append(vente(QStringLiteral("p%1-%2").arg(page).arg(i), 1000));
            return FakeResponse::json(sales);
        });
        f.open();
        QCOMPARE(f.screen->sales().size(), 50);
        QVERIFY(f.screen->hasMore());
        QVERIFY(f.harness.find("charger-plus"));
        // Created after open(), so the signal of the first load is not mistaken for that of the
        // second page.
        QSignalSpy loaded(f.screen.data(), &SalesHistoryScreen::loaded);
        f.screen->loadMore();
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.screen->sales().size(), 60);
        QVERIFY(!f.screen->hasMore());
        QVERIFY(!f.harness.find("charger-plus"));
        // Pages count from 0, so the second one is asked for as 1.
        QCOMPARE(f.t.server.requestsTo("GET", salesPath).last().query.queryItemValue("page"), QStringLiteral("1"));
    }

    // A repayment of the customer waiting to be sent, over every debt, counts on the sale like one of the sale.
    void anUnsentRepaymentOverEveryDebtCounts_data()
    {
        // Against the 5000 owed on s1: 5000 waiting leaves 0, 1500 waiting leaves 3500.
        QTest::addColumn<double>("waiting");
        QTest::addColumn<double>("left"); // 0: settled, nothing offered
        QTest::newRow("tout le solde") << 5000.0 << 0.0;
        QTest::newRow("une partie") << 1500.0 << 3500.0;
    }
    void anUnsentRepaymentOverEveryDebtCounts()
    {
        QFETCH(double, waiting);
        QFETCH(double, left);
        Fixture f;
        f.open();
        f.t.connectivity.setOnline(false);
        // The repayment names the customer and no sale; cust-1, which vente() puts on a sale with
        // a debt, is the only link to s1. It is recorded after the screen has loaded, so the
        // amounts checked below cannot come from that first load.
        await(f.t.container.read(customerRepositoryProvider)
                  .recordGlobalCreditRepayment("shop-1", "cust-1", "CASH", waiting, "XAF", 5000));
        QVERIFY(f.harness.click("rembourser"));
        if (left == 0) {
            QVERIFY(waitFor([&] {
                return f.harness.shows(
                    "Un remboursement encaissé sur cette vente attend déjà son envoi : il la solde.");
            }));
            // Checked only once the message is up. Any earlier, the field could be missing simply
            // because nothing had opened yet.
            QVERIFY(!f.harness.find("montant-remboursement"));
            return;
        }
        QVERIFY(waitFor([&] { return f.harness.find("montant-remboursement") != nullptr; }));
        QVERIFY(f.harness.shows("Reste dû : " + formatMoneyForDocument(left, "XAF")));
        // The field is filled in advance with what is left after the waiting repayment, 3500 and
        // not 5000, in the format used for typing.
        QCOMPARE(f.harness.find<QLineEdit>("montant-remboursement")->text(), formatAmountForInput(left));
    }

    // One hundredth above the 5000 owed is enough to be refused. The comma is read as a decimal
    // sign, so the refusal is about the size of the amount and not about its form.
    void tooLargeARepaymentIsRefused()
    {
        Fixture f;
        f.open();
        QVERIFY(f.harness.click("rembourser"));
        QVERIFY(waitFor([&] { return f.harness.find("montant-remboursement") != nullptr; }));
        f.harness.find<QLineEdit>("montant-remboursement")->setText("5000,01");
        QVERIFY(f.harness.click("encaisser-remboursement"));
        QVERIFY(waitFor([&] { return f.harness.shows("Ce montant dépasse ce qui reste dû"); }));
        // Loading the screen makes GET requests, so only the method is checked: a refused
        // repayment must post nothing.
        for (const RecordedRequest& request : f.t.server.requests())
            QVERIFY(request.method != "POST");
    }

    // A space inside the digits makes the entry invalid: "15 00" is not taken for 1500. The dialog
    // stays open with its field, so the entry can be corrected.
    void anUnreadableRepaymentIsRefusedNextToTheField()
    {
        Fixture f;
        f.open();
        QVERIFY(f.harness.click("rembourser"));
        QVERIFY(waitFor([&] { return f.harness.find("montant-remboursement") != nullptr; }));
        f.harness.find<QLineEdit>("montant-remboursement")->setText("15 00");
        QVERIFY(f.harness.click("encaisser-remboursement"));
        f.harness.settle();
        auto* refusal = f.harness.find<QLabel>("montant-remboursement-erreur");
        // Finding the label is not enough, since a hidden one would be found too.
        QVERIFY(refusal && refusal->isVisible());
        QCOMPARE(refusal->text(), "Entrez un montant valide.");
        QVERIFY(f.harness.find("montant-remboursement"));
        for (const RecordedRequest& request : f.t.server.requests())
            QVERIFY(request.method != "POST");
    }

    // 20,345 left shows 20,35: the dialog's own amount, kept as it stands, records what is left, never more.
    void theAmountLeftKeptAsShownIsTaken()
    {
        Fixture f;
        f.t.server.on("GET", salesPath, FakeResponse::json(QJsonArray { vente("s1", 50, 20.345) }));
        f.open();
        f.t.connectivity.setOnline(false);
        QVERIFY(f.harness.click("rembourser"));
        QVERIFY(waitFor([&] { return f.harness.find("montant-remboursement") != nullptr; }));
        QVERIFY(f.harness.shows("Reste dû : 20,35 FCFA"));
        // The label shows a decimal comma, the field a point. Both are rounded to 20.35, slightly
        // above the real 20.345, so comparing the untouched text with the debt would refuse it.
        QCOMPARE(f.harness.find<QLineEdit>("montant-remboursement")->text(), QStringLiteral("20.35"));
        QVERIFY(f.harness.click("encaisser-remboursement"));
        // Waits for either outcome, so a refusal is reported by the next check instead of by a
        // timeout.
        QVERIFY(waitFor([&] {
            return f.harness.shows("Remboursement enregistré sur ce téléphone")
                || f.harness.shows("Ce montant dépasse ce qui reste dû");
        }));
        QVERIFY(!f.harness.shows("Ce montant dépasse ce qui reste dû"));
        const QList<PendingOperation> queued
            = await(f.t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1")));
        QCOMPARE(queued.size(), 1);
        // The queue gets the exact debt, not the rounded 20.35 that was on screen.
        QCOMPARE(queued.first().payload.value("amount").toDouble(), 20.345);
    }

    // An empty role gets no more than an employee: neither cancelling nor returning is offered.
    void actionsFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("manages");
        QTest::newRow("owner") << "OWNER" << true;
        QTest::newRow("manager") << "SHOP_MANAGER" << true;
        QTest::newRow("employee") << "EMPLOYEE" << false;
        QTest::newRow("empty role") << "" << false;
    }
    void actionsFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, manages);
        Fixture f(role);
        f.open();
        // The role is waited for separately from the sales. Checked too early, the buttons could
        // be missing for an employee only because the role was not known yet. The empty role still
        // counts as a value here.
        QVERIFY(waitFor([&] { return f.screen->role().has_value(); }));
        f.harness.settle();
        QCOMPARE(f.harness.find("annuler") != nullptr, manages);
        QCOMPARE(f.harness.find("retour") != nullptr, manages);
        // Taking a repayment does not depend on the role: it is expected on every row.
        QVERIFY(f.harness.find("rembourser"));
    }

    // After a return the sale's card shows what it brought in, net of the return, and says why.
    void aReturnShowsOnTheSalesCard()
    {
        Fixture f;
        f.t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
        // The total stays 1500 and the net total is 1500 − 500 = 1000, so the card passes only if
        // it shows the net.
        QJsonObject returned = vente("s2", 1500);
        returned.insert("netTotalAmount", 1000);
        returned.insert("returns",
            QJsonArray { QJsonObject { { "id", "r1" }, { "outcome", "REFUND" }, { "amount", 500 },
                { "recordedAt", "2026-03-02T09:00:00Z" },
                { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 1 } } } } } });
        f.t.server.on("POST", salesPath + "/s2/returns", FakeResponse::json(returned));
        f.open();
        // Searches inside one sale's tile because each tile has its own "montant" label. A missing
        // tile or label gives an empty string, so the lookup can be polled while the list is being
        // rebuilt.
        const auto amountOf = [&](const QString& saleId) {
            QWidget* tile = f.harness.find("vente-" + saleId);
            QLabel* amount = tile ? tile->findChild<QLabel*>("montant") : nullptr;
            return amount ? amount->text() : QString();
        };
        QCOMPARE(amountOf("s2"), formatMoneyForDocument(1500, "XAF"));
        QVERIFY(waitFor([&] { return f.screen->role().has_value(); }));
        f.harness.settle();

        // Replaced before the return is made: if the screen reloads its list afterwards, the old
        // answer would bring back 1500.
        f.t.server.on("GET", salesPath, FakeResponse::json(QJsonArray { vente("s1", 5000, 5000), returned }));
        // An owner sees a return button on s1 too, so the click goes to the one inside the tile of
        // s2.
        QTest::mouseClick(f.harness.find("vente-s2")->findChild<QPushButton*>("retour"), Qt::LeftButton);
        QVERIFY(waitFor([&] { return f.harness.find("enregistrer-retour") != nullptr; }));
        QVERIFY(f.harness.click("plus"));
        QVERIFY(f.harness.click("enregistrer-retour"));
        QVERIFY(waitFor([&] { return amountOf("s2") == formatMoneyForDocument(1000, "XAF"); }));
        f.harness.settle();
        QVERIFY(f.harness.shows("Retours et reprises : − " + formatMoneyForDocument(500, "XAF")));
        // The return must leave the other sale's card alone.
        QCOMPARE(amountOf("s1"), formatMoneyForDocument(5000, "XAF"));
    }

    // The current day is passed in, so the result does not depend on the day the test runs. Two
    // days before 2 March 2026 is 28 February, the first of these dates to be written in full.
    void dateLineAndTileParts()
    {
        const QDate today(2026, 3, 2);
        QCOMPARE(
            SalesHistoryScreen::formatDate(QDateTime(today, QTime(9, 5)), today), QStringLiteral("Aujourd’hui 09:05"));
        QCOMPARE(SalesHistoryScreen::formatDate(QDateTime(today.addDays(-1), QTime(23, 59)), today),
            QStringLiteral("Hier 23:59"));
        QCOMPARE(SalesHistoryScreen::formatDate(QDateTime(today.addDays(-2), QTime(8, 0)), today),
            QStringLiteral("28/02/2026 08:00"));
        Sale sale = Sale::fromJson(vente("s9", 3000));
        // Cash appears twice but is named once, in the order of first use. WAVE is listed although
        // its amount is 0.
        sale.payments = { { 1000, "CASH", {} }, { 1000, "MOBILE_MONEY", {} }, { 1000, "CASH", {} }, { 0, "WAVE", {} } };
        QCOMPARE(SaleHistoryTile::methodsText(sale), QStringLiteral("Espèces + Mobile Money + WAVE"));
        QCOMPARE(SaleHistoryTile::detailText(sale, true), QStringLiteral("V-s9 · 1 produit"));
        // Once cancelled, the author line names who cancelled instead of who sold, and the first
        // name comes from the address: paul.mba gives Paul.
        sale.cancelled = true;
        sale.cancelledByUserEmail = "paul.mba@example.com";
        QCOMPARE(SaleHistoryTile::authorText(sale), QStringLiteral("Annulée par Paul"));
        // 500 on credit and not settled, yet no debt is reported, because the sale is cancelled.
        sale.creditAmount = 500;
        sale.settled = false;
        QVERIFY(!SaleHistoryTile::inDebt(sale));
    }

    // A tile given more height than it asks keeps its lines together under its amount, no gap opens.
    void aTileMadeTallerKeepsItsLinesTogether()
    {
        SaleHistoryTile tile(
            Sale::fromJson(vente("s1", 2900)), QStringLiteral("Aujourd’hui 16:32"), { [] {}, {}, [] {}, [] {} }, false);
        // 60 pixels more than the tile asks for, so the layout has spare height to place
        // somewhere.
        tile.resize(380, tile.sizeHint().height() + 60);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // A label is drawn centred in its height: one taller than its text opens a gap above it.
        const QWidget* detail = tile.findChild<QWidget*>("detailVente");
        QVERIFY(detail->height() <= detail->heightForWidth(detail->width()) + 2);
        const QWidget* upper = tile.findChild<QWidget*>("quand")->parentWidget();
        // The two widgets may have different parents, so both edges are converted to tile
        // coordinates before the gap is measured.
        QVERIFY(detail->mapTo(&tile, QPoint()).y() - upper->mapTo(&tile, QPoint(0, upper->height())).y() <= 8);
        // The spare height has to end up above the buttons: the bottom of this one stays within 16
        // pixels of the tile's own.
        const QWidget* cancel = tile.findChild<QWidget*>("annuler");
        QVERIFY(cancel->mapTo(&tile, QPoint(0, cancel->height())).y() >= tile.height() - 16);
    }
};

QUARNET_TEST(TestSalesHistoryScreen)

} // namespace tst_sales_history_screen

#include "tst_sales_history_screen.moc"
