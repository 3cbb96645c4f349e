#include "core/providers/core_providers.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/product_stock_screen.h"
#include "features/inventory/presentation/stock_overview_screen.h"
#include "features/shop/data/shop_providers.h"
#include "screen_test.h"
#include "stock_screens_fixture.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_stock_overview_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

const QString kShop = QStringLiteral("shop-1");

QJsonObject produitJson(const QString& id, const QString& name, double stock, double minimum)
{
    return QJsonObject { { "id", id }, { "shopId", kShop }, { "name", name }, { "salePrice", 1000 },
        { "currency", "XAF" }, { "currentStock", stock }, { "minStock", minimum }, { "active", true },
        { "unitOfMeasure", "PIECE" } };
}

// A, low on the server; B above its minimum there; C far above it.
QJsonArray catalogue()
{
    return QJsonArray { produitJson("a", "Arachides", 2, 5), produitJson("b", "Biscuits", 6, 5),
        produitJson("c", "Café", 40, 5) };
}

void seedCatalogue(TestContainer& t)
{
    QList<Product> products;
    for (const QJsonValue& p : catalogue())
        products.append(Product::fromJson(p.toObject()));
    await(t.container.read(catalogRepositoryProvider).applyRemoteProducts(kShop, products));
}

QStringList ids(const QList<Product>& products)
{
    QStringList out;
    for (const Product& p : products)
        out << p.id;
    return out;
}

// The overview offline, over the device's copy of the catalogue.
struct EcranHorsLigne
{
    TemporaryDatabase database;
    std::unique_ptr<TestContainer> t;
    std::unique_ptr<ScreenHarness> harness;
    StockOverviewScreen* screen = nullptr;

    EcranHorsLigne()
    {
        database.open();
        t = std::make_unique<TestContainer>(false);
        t->signIn();
        seedShop(*t);
        seedCatalogue(*t);
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t->clock);
    }

    // Shows the screen; false when its first load did not end.
    bool charger()
    {
        screen = new StockOverviewScreen(t->container, boutique());
        QSignalSpy loaded(screen, &StockOverviewScreen::chargementTermine);
        harness->show(screen);
        if (loaded.isEmpty() && !loaded.wait(quarnetWaitCeilingMs))
            return false;
        harness->settle();
        return true;
    }
};

} // namespace

class TestStockOverviewScreen : public QObject
{
    Q_OBJECT
private slots:
    void offlineShowsTheEstimateFromTheDevicesCatalogue()
    {
        EcranHorsLigne ecran;
        QVERIFY(ecran.charger());
        ScreenHarness& harness = *ecran.harness;
        StockOverviewScreen* screen = ecran.screen;
        QVERIFY(screen->estimationHorsLigne());
        QCOMPARE(ids(screen->lowStock()), QStringList { "a" });
        QVERIFY(harness.shows("Hors ligne — estimation à partir du catalogue en cache."));
        QCOMPARE(screen->filtreActif(), StockOverviewScreen::FiltreStock::bas);
        QVERIFY(harness.find("ligne-stock-a"));
        QVERIFY(!screen->transfertPropose());
        QVERIFY(!harness.find("tuile-transfert")->isVisible());
    }

    void unsentMovementsCorrectTheServersList()
    {
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn();
        seedShop(t);
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(catalogue()));
        t.server.on("GET", "/api/shops/shop-1/products/low-stock",
            FakeResponse::json(QJsonArray { produitJson("a", "Arachides", 2, 5) }));
        seedCatalogue(t);
        // Offline, so that both movements stay unsent.
        t.connectivity.setOnline(false);
        InventoryRepository& stock = t.container.read(inventoryRepositoryProvider);
        await(stock.recordManualEntry(kShop, "a", 10, std::nullopt, std::nullopt, {}));
        await(stock.recordManualExit(kShop, "b", 3, std::nullopt));
        t.connectivity.setOnline(true);
        // The sending pass is refused so that the movements stay on the device.
        t.server.on("POST", "/api/shops/shop-1/products/*", FakeResponse::json(QJsonObject {}, 500));

        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new StockOverviewScreen(t.container, boutique());
        QSignalSpy loadedScreen(screen, &StockOverviewScreen::chargementTermine);
        harness.show(screen);
        QVERIFY(!loadedScreen.isEmpty() || loadedScreen.wait(quarnetWaitCeilingMs));
        harness.settle();
        QVERIFY(!screen->estimationHorsLigne());
        QCOMPARE(ids(screen->lowStock()), QStringList { "b" });
        QCOMPARE(screen->lowStock().first().currentStock, 3.0);
        QTRY_VERIFY(harness.find("mouvements-non-envoyes"));
        QVERIFY(harness.shows("2 corrections de stock de ce téléphone ne sont pas encore arrivées au serveur"));
    }

    void theWholeCatalogueIsCountedOnceTheServerSentIt_data()
    {
        QTest::addColumn<bool>("warmingUp");
        QTest::newRow("first read") << false;
        QTest::newRow("during the warm-up") << true;
    }
    void theWholeCatalogueIsCountedOnceTheServerSentIt()
    {
        QFETCH(bool, warmingUp);
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn();
        seedShop(t);
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(catalogue()).delayed(200));
        t.server.on("GET", "/api/shops/shop-1/products/low-stock",
            FakeResponse::json(QJsonArray { produitJson("a", "Arachides", 2, 5) }));
        if (warmingUp)
            t.container.read(catalogRepositoryProvider).refreshFromBackend(kShop);
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new StockOverviewScreen(t.container, boutique());
        harness.show(screen);
        QTRY_VERIFY(screen->catalogue() && screen->catalogue()->size() == 3);
        harness.settle();
        QCOMPARE(harness.find<QPushButton>("filtre-tous")->text(), QString("Tous (3)"));
    }

    void theCatalogueIsRefreshedAtMostEveryTwoMinutes()
    {
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn();
        seedShop(t);
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(catalogue()));
        t.server.on("GET", "/api/shops/shop-1/products/low-stock", FakeResponse::json(QJsonArray {}));
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new StockOverviewScreen(t.container, boutique());
        QSignalSpy loadedScreen(screen, &StockOverviewScreen::chargementTermine);
        harness.show(screen);
        QVERIFY(!loadedScreen.isEmpty() || loadedScreen.wait(quarnetWaitCeilingMs));
        QTRY_COMPARE(t.server.count("GET", "/api/shops/shop-1/products"), 1);
        QTRY_VERIFY(screen->catalogue() && screen->catalogue()->size() == 3);

        t.clock.advance(60'000);
        await(screen->load());
        QTest::qWait(50);
        QCOMPARE(t.server.count("GET", "/api/shops/shop-1/products"), 1);

        t.clock.advance(61'000);
        await(screen->load());
        QTRY_COMPARE(t.server.count("GET", "/api/shops/shop-1/products"), 2);

        // With nothing low and a known catalogue, every product is shown, and the search narrows it.
        harness.settle();
        QCOMPARE(screen->filtreActif(), StockOverviewScreen::FiltreStock::tous);
        QCOMPARE(ids(screen->produitsAffiches()), (QStringList { "a", "b", "c" }));
        QTest::keyClicks(screen->searchField(), "zzz");
        QVERIFY(screen->produitsAffiches().isEmpty());
        QVERIFY(harness.shows("Aucun produit ne correspond à cette recherche."));
    }

    // The lines are refilled, not rebuilt, at each keystroke: each must show, and open, its new product.
    void aSearchRefillsTheLinesWithTheirNewProducts()
    {
        EcranHorsLigne ecran;
        QVERIFY(ecran.charger());
        ScreenHarness& harness = *ecran.harness;
        StockOverviewScreen* screen = ecran.screen;
        screen->choisirFiltre(StockOverviewScreen::FiltreStock::tous);
        harness.settle();
        QWidget* firstLine = harness.find("ligne-stock-a");
        QVERIFY(firstLine);

        QTest::keyClicks(screen->searchField(), "caf");
        harness.settle();
        QCOMPARE(ids(screen->produitsAffiches()), QStringList { "c" });
        QCOMPARE(harness.find("ligne-stock-c"), firstLine);
        QVERIFY(!harness.find("ligne-stock-a") && !harness.find("ligne-stock-b"));
        QVERIFY(harness.shows("Café") && !harness.shows("Arachides"));
        QCOMPARE(firstLine->findChild<QLabel*>("statut-stock")->text(), QStringLiteral("En stock"));

        screen->searchField()->clear();
        harness.settle();
        QVERIFY(harness.find("ligne-stock-a") && harness.find("ligne-stock-b") && harness.find("ligne-stock-c"));
        QVERIFY(harness.shows("Arachides"));
        QCOMPARE(
            harness.find("ligne-stock-a")->findChild<QLabel*>("statut-stock")->text(), QStringLiteral("Stock bas"));

        QTest::keyClicks(screen->searchField(), "bisc");
        harness.settle();
        QVERIFY(harness.click("ligne-stock-b"));
        QTRY_VERIFY(harness.find<ProductStockScreen>("product-stock-screen"));
        QCOMPARE(harness.find<ProductStockScreen>("product-stock-screen")->product().id, QStringLiteral("b"));
    }
};

QUARNET_TEST(TestStockOverviewScreen)

} // namespace tst_stock_overview_screen

#include "tst_stock_overview_screen.moc"
