#include "core/providers/core_providers.h"
#include "features/inventory/presentation/stock_history_screen.h"
#include "features/shop/data/shop_providers.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/stale_data_banner.h"
#include "stock_screens_fixture.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_stock_history_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

QJsonObject mouvement(const QString& id, const QString& product, const QString& type, double change)
{
    return QJsonObject { { "id", id }, { "shopId", "shop-1" }, { "productId", product }, { "type", type },
        { "quantityChange", change }, { "balanceAfter", 10 }, { "recordedAt", "2026-03-01T10:00:00Z" },
        { "productName", product == "riz" ? "Riz parfumé" : "Huile Mayor" } };
}

} // namespace

class TestStockHistoryScreen : public QObject
{
    Q_OBJECT
private slots:
    void offlineAfterAnOnlineVisitShowsTheSavedMovements()
    {
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn();
        t.server.on("GET", "/api/shops/shop-1/stock/movements",
            FakeResponse::json(QJsonArray { mouvement("m1", "riz", "SALE", -3), mouvement("m2", "huile", "LOSS", 0) }));
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* online = new StockHistoryScreen(t.container, boutique());
        QSignalSpy loadedOnline(online, &StockHistoryScreen::chargementTermine);
        harness.show(online);
        QVERIFY(!loadedOnline.isEmpty() || loadedOnline.wait(quarnetWaitCeilingMs));
        QCOMPARE(online->movements().size(), 2);
        QVERIFY(!online->fromCache());

        t.connectivity.setOnline(false);
        auto* offline = new StockHistoryScreen(t.container, boutique());
        QSignalSpy loadedOffline(offline, &StockHistoryScreen::chargementTermine);
        harness.show(offline);
        QVERIFY(!loadedOffline.isEmpty() || loadedOffline.wait(quarnetWaitCeilingMs));
        harness.settle();
        QCOMPARE(offline->movements().size(), 2);
        QVERIFY(offline->fromCache());
        QVERIFY(!offline->errorMessage());
        QVERIFY(harness.window()->findChild<StaleDataBanner*>());
        // A change of 0 is a decrease written without a sign.
        QVERIFY(harness.shows("-3"));
        QVERIFY(harness.shows("Perte"));
    }

    void aHighlightedProductNarrowsTheListUntilToutVoir()
    {
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn();
        t.server.on("GET", "/api/shops/shop-1/stock/movements",
            FakeResponse::json(
                QJsonArray { mouvement("m1", "riz", "SALE", -3), mouvement("m2", "huile", "LOSS", -1) }));
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new StockHistoryScreen(t.container, boutique(), QStringLiteral("riz"));
        QSignalSpy loadedScreen(screen, &StockHistoryScreen::chargementTermine);
        harness.show(screen);
        QVERIFY(!loadedScreen.isEmpty() || loadedScreen.wait(quarnetWaitCeilingMs));
        harness.settle();
        QCOMPARE(screen->visibleMovements().size(), 1);
        QVERIFY(harness.shows("Mouvements de « Riz parfumé »"));
        QVERIFY(harness.click("mouvements-tout-voir"));
        harness.settle();
        QCOMPARE(screen->visibleMovements().size(), 2);
        QVERIFY(!screen->filtreActif());
    }

    void aSyncTickReloadsWhereTheUserScrolledWithoutTheLoadingState()
    {
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn();
        QJsonArray movements;
        for (int i = 0; i < 200; ++i)
            movements.append(mouvement(u"m%1"_qs.arg(i), "riz", "SALE", -1));
        t.server.on("GET", "/api/shops/shop-1/stock/movements", FakeResponse::json(movements));
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new StockHistoryScreen(t.container, boutique());
        QSignalSpy loaded(screen, &StockHistoryScreen::chargementTermine);
        harness.show(screen);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
        QScrollBar* bar = harness.find<QScrollArea>("liste-mouvements")->verticalScrollBar();
        QVERIFY(bar->maximum() > 2000);
        bar->setValue(2000);

        bool loading = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            loading = loading || screen->isLoading() || !harness.find<QToolButton>("synchroniser")->isEnabled();
        });
        watch.start(0);
        loaded.clear();
        prevenirLesEcrans(t.container);
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
        watch.stop();
        QVERIFY(!loading);
        QTRY_COMPARE(harness.find<QScrollArea>("liste-mouvements")->verticalScrollBar()->value(), 2000);
    }

    void aShortfallRequestOpensTheHistoryForAnOwnerOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("opened");
        QTest::newRow("owner") << "OWNER" << true;
        QTest::newRow("manager") << "SHOP_MANAGER" << false;
    }
    void aShortfallRequestOpensTheHistoryForAnOwnerOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, opened);
        TemporaryDatabase database;
        database.open();
        TestContainer t;
        t.signIn(role);
        // The shop is not on the device yet: one refresh finds it.
        t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "shop-9" }, { "organizationId", "org-1" },
                { "name", "Bonapriso" }, { "currency", "XAF" }, { "timeZone", "Africa/Douala" } } }));
        t.server.on("GET", "/api/shops/shop-9/stock/movements", FakeResponse::json(QJsonArray {}));
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(new QWidget);
        ouvrirMouvementsDemandes(
            t.container, DemandeOuvertureMouvements { "shop-9", QStringLiteral("riz") }, harness.navigator());
        if (opened) {
            QTRY_VERIFY(harness.find("stock-history-screen"));
            auto* screen = harness.find<StockHistoryScreen>("stock-history-screen");
            QCOMPARE(screen->produitEnAvant(), std::optional<QString>("riz"));
            QCOMPARE(t.server.count("GET", "/api/organizations/org-1/shops"), 1);
        } else {
            QTest::qWait(200);
            QVERIFY(!harness.find("stock-history-screen"));
            QCOMPARE(t.server.count("GET", "/api/organizations/org-1/shops"), 0);
        }
    }
};

QUARNET_TEST(TestStockHistoryScreen)

} // namespace tst_stock_history_screen

#include "tst_stock_history_screen.moc"
