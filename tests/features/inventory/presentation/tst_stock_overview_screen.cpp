/*
 * Checks the shop's stock overview: the list of low products, the filters, the search and the
 * lines. Online, the low list comes from the server and is corrected for products with unsent
 * operations on this device; offline, it is estimated from the saved catalogue. A test sets up the
 * server's answers and the device's data first, then has Apercu show the screen and wait for its
 * first load. Tests that must watch that load, or have the catalogue arrive after it, build the
 * screen themselves.
 */
#include "core/providers/core_providers.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/product_stock_screen.h"
#include "features/inventory/presentation/stock_overview_screen.h"
#include "features/shop/data/shop_providers.h"
#include "queued_sales.h"
#include "signed_in_screen_fixture.h"
#include "stock_screens_fixture.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_stock_overview_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

// The request paths below spell this id out, so the two have to change together.
const QString kShop = QStringLiteral("shop-1");

// The stock and the minimum are what make a product low; price, currency and unit are the same for
// all.
QJsonObject produitJson(const QString& id, const QString& name, double stock, double minimum)
{
    return QJsonObject { { "id", id }, { "shopId", kShop }, { "name", name }, { "salePrice", 1000 },
        { "currency", "XAF" }, { "currentStock", stock }, { "minStock", minimum }, { "active", true },
        { "unitOfMeasure", "PIECE" } };
}

// A, low on the server; B above its minimum there; C far above it.
QJsonArray catalogue()
{
    // The margins are small on purpose: an entry of 10 lifts A from 2 to 12, above its minimum of
    // 5, and an exit of 3 takes B from 6 to 3, below it.
    return QJsonArray { produitJson("a", "Arachides", 2, 5), produitJson("b", "Biscuits", 6, 5),
        produitJson("c", "Café", 40, 5) };
}

// Writes the catalogue through the same call that applies products received from the server, so
// the device looks as it would after a refresh.
void seedCatalogue(TestContainer& t)
{
    QList<Product> products;
    for (const QJsonValue& p : catalogue())
        products.append(Product::fromJson(p.toObject()));
    await(t.container.read(catalogRepositoryProvider).applyRemoteProducts(kShop, products));
}

QStringList ids(const QList<Product>& products)
{
    return valeursDe(products, &Product::id);
}

// A signed-in device that knows the shop.
struct Apercu : SignedInScreenFixture
{
    // The shop is stored before a screen can be built on it.
    explicit Apercu(bool online = true) : SignedInScreenFixture(online) { seedShop(t); }

    // Shows the overview; false when its first load did not end.
    bool charger()
    {
        screen = new StockOverviewScreen(t.container, boutique());
        return harness.showAndWait(screen, &StockOverviewScreen::chargementTermine);
    }
    // The server's catalogue, answered after `delayMs`, and its list of products low on stock.
    void serve(const QJsonArray& low, int delayMs = 0)
    {
        // The delay applies to the catalogue alone, so the low list can arrive while the catalogue
        // is still on its way.
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(catalogue()).delayed(delayMs));
        t.server.on("GET", "/api/shops/shop-1/products/low-stock", FakeResponse::json(low));
    }

    // Null until charger() has been called.
    StockOverviewScreen* screen = nullptr;
};

} // namespace

class TestStockOverviewScreen : public QObject
{
    Q_OBJECT
private slots:
    void offlineShowsTheEstimateFromTheDevicesCatalogue()
    {
        Apercu f(false);
        seedCatalogue(f.t);
        QVERIFY(f.charger());
        StockOverviewScreen* screen = f.screen;
        QVERIFY(screen->estimationHorsLigne());
        // 2 is below the minimum of 5, while 6 and 40 are above it.
        QCOMPARE(ids(screen->lowStock()), QStringList { "a" });
        QVERIFY(f.harness.shows("Hors ligne — estimation à partir du catalogue en cache."));
        // With at least one low product the screen opens on the low filter.
        QCOMPARE(screen->filtreActif(), StockOverviewScreen::FiltreStock::bas);
        QVERIFY(f.harness.find("ligne-stock-a"));
        QVERIFY(!screen->transfertPropose());
        // The tile exists in the window and is merely hidden, so the test looks at its visibility
        // and not at its absence.
        QVERIFY(!f.harness.find("tuile-transfert")->isVisible());
    }

    // The server still has A low, unaware of two movements made here. Counting them takes A out of
    // the list (2 + 10 = 12) and brings B in (6 - 3 = 3), against a minimum of 5.
    void unsentMovementsCorrectTheServersList()
    {
        Apercu f;
        f.serve(QJsonArray { produitJson("a", "Arachides", 2, 5) });
        seedCatalogue(f.t);
        // Offline, so that both movements stay unsent.
        f.t.connectivity.setOnline(false);
        InventoryRepository& stock = f.t.container.read(inventoryRepositoryProvider);
        await(stock.recordManualEntry(kShop, "a", 10, std::nullopt, std::nullopt, {}));
        await(stock.recordManualExit(kShop, "b", 3, std::nullopt));
        f.t.connectivity.setOnline(true);
        // The sending pass is refused so that the movements stay on the device.
        f.t.server.on("POST", "/api/shops/shop-1/products/*", FakeResponse::json(QJsonObject {}, 500));

        QVERIFY(f.charger());
        StockOverviewScreen* screen = f.screen;
        // A corrected server list does not count as an offline estimate.
        QVERIFY(!screen->estimationHorsLigne());
        QCOMPARE(ids(screen->lowStock()), QStringList { "b" });
        // The product shows the corrected stock, 6 - 3, not the figure in the catalogue.
        QCOMPARE(screen->lowStock().first().currentStock, 3.0);
        QTRY_VERIFY(f.harness.find("mouvements-non-envoyes"));
        QVERIFY(f.harness.shows("2 corrections de stock de ce téléphone ne sont pas encore arrivées au serveur"));
    }

    // A product an unsent reception lists with nothing received yet has a gesture waiting too: the device's own
    // figure stands for it, not the server's list (which still has B low, where the device counts 6 over 5).
    void aProductAReceptionListsAtNothingReceivedHasItsGestureWaiting()
    {
        Apercu f;
        f.serve(QJsonArray { produitJson("a", "Arachides", 2, 5), produitJson("b", "Biscuits", 4, 5) });
        seedCatalogue(f.t);
        // Nothing was received and one piece was damaged, so the stock change of this line is 0.
        const QJsonObject line { { "productId", "b" }, { "received", 0 }, { "damaged", 1 } };
        // The operation is written straight into the queue, with B present in stockDelta at 0:
        // being listed is what counts, not the size of the change.
        ecrireEnFile(f.database.open(),
            operationEnFile("reception", "SUPPLIER_ORDER_PARTIAL", f.t.clock.now(),
                { { "orderId", "o1" }, { "lines", QJsonArray { line } },
                    { "stockDelta", QJsonObject { { "b", 0 } } } }));

        QVERIFY(f.charger());
        // B is judged on the device's 6 and leaves the list, although the server has it at 4; A
        // has nothing waiting and stays.
        QCOMPARE(ids(f.screen->lowStock()), QStringList { "a" });
    }

    // The second row opens the screen while a refresh of the catalogue is already running, so the
    // screen must notice the end of a refresh it did not start.
    void theWholeCatalogueIsCountedOnceTheServerSentIt_data()
    {
        QTest::addColumn<bool>("warmingUp");
        QTest::newRow("first read") << false;
        QTest::newRow("during the warm-up") << true;
    }
    void theWholeCatalogueIsCountedOnceTheServerSentIt()
    {
        QFETCH(bool, warmingUp);
        Apercu f;
        f.serve(QJsonArray { produitJson("a", "Arachides", 2, 5) }, 200);
        // Deliberately not awaited: the refresh has to be still running when the screen appears.
        if (warmingUp)
            f.t.container.read(catalogRepositoryProvider).refreshFromBackend(kShop);
        auto* screen = new StockOverviewScreen(f.t.container, boutique());
        f.harness.show(screen);
        // The catalogue may not be there yet, so its presence is checked before its size at each
        // attempt.
        QTRY_VERIFY(screen->catalogue() && screen->catalogue()->size() == 3);
        f.harness.settle();
        // The button counts the 3 products of the catalogue, not the single one on the low list.
        QCOMPARE(f.harness.find<QPushButton>("filtre-tous")->text(), QString("Tous (3)"));
    }

    // Time comes from the test's clock: 60 s after the first refresh a load asks for nothing new,
    // and 61 s later, at 121 s, the two minutes are over and the catalogue is requested again.
    void theCatalogueIsRefreshedAtMostEveryTwoMinutes()
    {
        Apercu f;
        f.serve(QJsonArray {});
        auto* screen = new StockOverviewScreen(f.t.container, boutique());
        QSignalSpy loadedScreen(screen, &StockOverviewScreen::chargementTermine);
        f.harness.show(screen);
        QVERIFY(!loadedScreen.isEmpty() || loadedScreen.wait(quarnetWaitCeilingMs));
        // Polled, because the catalogue request may be made after the first load has ended.
        QTRY_COMPARE(f.t.server.count("GET", "/api/shops/shop-1/products"), 1);
        QTRY_VERIFY(screen->catalogue() && screen->catalogue()->size() == 3);

        f.t.clock.advance(60'000);
        await(screen->load());
        // Leaves a moment of real time for an unwanted request to reach the server before the
        // count is compared.
        QTest::qWait(50);
        QCOMPARE(f.t.server.count("GET", "/api/shops/shop-1/products"), 1);

        f.t.clock.advance(61'000);
        await(screen->load());
        QTRY_COMPARE(f.t.server.count("GET", "/api/shops/shop-1/products"), 2);

        // With nothing low and a known catalogue, every product is shown, and the search narrows it.
        f.harness.settle();
        QCOMPARE(screen->filtreActif(), StockOverviewScreen::FiltreStock::tous);
        QCOMPARE(ids(screen->produitsAffiches()), (QStringList { "a", "b", "c" }));
        QTest::keyClicks(screen->searchField(), "zzz");
        QVERIFY(screen->produitsAffiches().isEmpty());
        QVERIFY(f.harness.shows("Aucun produit ne correspond à cette recherche."));
    }

    // The lines are refilled, not rebuilt, at each keystroke: each must show, and open, its new product.
    void aSearchRefillsTheLinesWithTheirNewProducts()
    {
        Apercu f(false);
        seedCatalogue(f.t);
        QVERIFY(f.charger());
        StockOverviewScreen* screen = f.screen;
        // A is low, so the screen opens on the low filter; all three lines are needed here.
        screen->choisirFiltre(StockOverviewScreen::FiltreStock::tous);
        f.harness.settle();
        // The widget itself is remembered, to check later that the same line now serves another
        // product.
        QWidget* firstLine = f.harness.find("ligne-stock-a");
        QVERIFY(firstLine);

        QTest::keyClicks(screen->searchField(), "caf");
        f.harness.settle();
        QCOMPARE(ids(screen->produitsAffiches()), QStringList { "c" });
        // Same widget, new name: the first line has been handed over from A to C.
        QCOMPARE(f.harness.find("ligne-stock-c"), firstLine);
        QVERIFY(!f.harness.find("ligne-stock-a") && !f.harness.find("ligne-stock-b"));
        QVERIFY(f.harness.shows("Café") && !f.harness.shows("Arachides"));
        // The status follows the product as well: 40 over a minimum of 5 is in stock, where this
        // line said low for A.
        QCOMPARE(firstLine->findChild<QLabel*>("statut-stock")->text(), QStringLiteral("En stock"));

        screen->searchField()->clear();
        f.harness.settle();
        QVERIFY(f.harness.find("ligne-stock-a") && f.harness.find("ligne-stock-b") && f.harness.find("ligne-stock-c"));
        QVERIFY(f.harness.shows("Arachides"));
        // Back on A, with 2 under a minimum of 5, the line must not keep the status it showed for
        // C.
        QCOMPARE(
            f.harness.find("ligne-stock-a")->findChild<QLabel*>("statut-stock")->text(), QStringLiteral("Stock bas"));

        // Leaves B alone on the screen, so the click lands on a line that has already stood for
        // other products.
        QTest::keyClicks(screen->searchField(), "bisc");
        f.harness.settle();
        QVERIFY(f.harness.click("ligne-stock-b"));
        QTRY_VERIFY(f.harness.find<ProductStockScreen>("product-stock-screen"));
        // The line opens the product it shows now, not one it showed before.
        QCOMPARE(f.harness.find<ProductStockScreen>("product-stock-screen")->product().id, QStringLiteral("b"));
    }
};

QUARNET_TEST(TestStockOverviewScreen)

} // namespace tst_stock_overview_screen

#include "tst_stock_overview_screen.moc"
