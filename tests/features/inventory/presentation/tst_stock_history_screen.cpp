/*
 * Checks which movements the stock history shows: those just read from the server, those saved on
 * the device, or those of the later of two overlapping readings. The fake server supplies the
 * movements, chargementTermine marks the end of a reading, and prevenirLesEcrans plays the sync
 * tick that makes an open screen read again. The highlighted product narrows what is visible
 * without removing anything from what was loaded. The last test does not build the screen itself
 * but goes through ouvrirMouvementsDemandes, which decides whether to open it.
 */
#include "core/providers/core_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/data/inventory_repository.h"
#include "features/inventory/presentation/stock_history_screen.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/stale_data_banner.h"
#include "signed_in_screen_fixture.h"
#include "stock_screens_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_stock_history_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

// Builds a movement as the server sends it. Shop, balance and date are fixed, so rows differ by
// what the caller passes; a product other than "riz" is named "Huile Mayor".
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
    // The first screen reads online and thereby saves the history; a second, new screen has to
    // find it on the device.
    void offlineAfterAnOnlineVisitShowsTheSavedMovements()
    {
        SignedInScreenFixture f;
        f.t.server.on("GET", "/api/shops/shop-1/stock/movements",
            FakeResponse::json(QJsonArray { mouvement("m1", "riz", "SALE", -3), mouvement("m2", "huile", "LOSS", 0) }));
        auto* online = new StockHistoryScreen(f.t.container, boutique());
        QSignalSpy loadedOnline(online, &StockHistoryScreen::chargementTermine);
        f.harness.show(online);
        // Looks for an emission that has already happened before waiting, since wait() answers
        // only to a new one.
        QVERIFY(!loadedOnline.isEmpty() || loadedOnline.wait(quarnetWaitCeilingMs));
        QCOMPARE(online->movements().size(), 2);
        QVERIFY(!online->fromCache());

        // The server would still answer as before; connectivity alone changes, so the second
        // screen's rows come from the saved copy.
        f.t.connectivity.setOnline(false);
        auto* offline = new StockHistoryScreen(f.t.container, boutique());
        QVERIFY(f.harness.showAndWait(offline, &StockHistoryScreen::chargementTermine));
        QCOMPARE(offline->movements().size(), 2);
        QVERIFY(offline->fromCache());
        // Saved movements are shown with a banner about their age, not as an error.
        QVERIFY(!offline->errorMessage());
        QVERIFY(f.harness.window()->findChild<StaleDataBanner*>());
        // A change of 0 is a decrease written without a sign.
        QVERIFY(f.harness.shows("-3"));
        QVERIFY(f.harness.shows("Perte"));
    }

    // Offline with nothing saved: one message says so, not a second one for an empty list.
    void offlineWithNothingSavedSaysItOnce()
    {
        SignedInScreenFixture f;
        // Switched off before a screen exists, so no reading has had a chance to save a history.
        f.t.connectivity.setOnline(false);
        auto* offline = new StockHistoryScreen(f.t.container, boutique());
        QVERIFY(f.harness.showAndWait(offline, &StockHistoryScreen::chargementTermine));
        QVERIFY(offline->errorMessage());
        QVERIFY(f.harness.shows("aucun historique de mouvements de stock en cache"));
        QVERIFY(!f.harness.shows("Aucun mouvement de stock pour le moment."));
    }

    // The third constructor argument is the product to highlight. Both movements are loaded and
    // one is visible, until the button removes the filter.
    void aHighlightedProductNarrowsTheListUntilToutVoir()
    {
        SignedInScreenFixture f;
        f.t.server.on("GET", "/api/shops/shop-1/stock/movements",
            FakeResponse::json(
                QJsonArray { mouvement("m1", "riz", "SALE", -3), mouvement("m2", "huile", "LOSS", -1) }));
        auto* screen = new StockHistoryScreen(f.t.container, boutique(), QStringLiteral("riz"));
        QVERIFY(f.harness.showAndWait(screen, &StockHistoryScreen::chargementTermine));
        QCOMPARE(screen->visibleMovements().size(), 1);
        QVERIFY(f.harness.shows("Mouvements de « Riz parfumé »"));
        QVERIFY(f.harness.click("mouvements-tout-voir"));
        f.harness.settle();
        QCOMPARE(screen->visibleMovements().size(), 2);
        QVERIFY(!screen->filtreActif());
    }

    // A reload started by the sync must go unnoticed: no loading state, no disabled button, and
    // the list stays where the user had scrolled.
    void aSyncTickReloadsWhereTheUserScrolledWithoutTheLoadingState()
    {
        SignedInScreenFixture f;
        QJsonArray movements;
        // 200 rows make the list much taller than the window, which leaves room to scroll well
        // away from both ends.
        for (int i = 0; i < 200; ++i)
            movements.append(mouvement(u"m%1"_qs.arg(i), "riz", "SALE", -1));
        f.t.server.on("GET", "/api/shops/shop-1/stock/movements", FakeResponse::json(movements));
        auto* screen = new StockHistoryScreen(f.t.container, boutique());
        QSignalSpy loaded(screen, &StockHistoryScreen::chargementTermine);
        f.harness.show(screen);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QScrollBar* bar = f.harness.find<ListeEnColonnes>("liste-mouvements")->verticalScrollBar();
        // A scroll bar clamps its value to its maximum, so a shorter list would quietly end up
        // somewhere else than 2000.
        QVERIFY(bar->maximum() > 2000);
        bar->setValue(2000);
        f.harness.settle();
        const ListeEnColonnes::Place place = f.harness.find<ListeEnColonnes>("liste-mouvements")->place();
        // The place must differ from the top, or a list that jumps back to its start would pass
        // the final comparison.
        QVERIFY(place.item > 0);

        bool loading = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Once seen, a loading state stays recorded, even if it is over by the time the test
            // looks.
            loading = loading || screen->isLoading() || !f.harness.find<QToolButton>("synchroniser")->isEnabled();
        });
        // An interval of 0 fires whenever the event loop has handled its pending events, so a
        // brief loading state is sampled too.
        watch.start(0);
        // Forgets the opening's signal before the tick, so that the wait below concerns the reload
        // alone.
        loaded.clear();
        prevenirLesEcrans(f.t.container);
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        watch.stop();
        QVERIFY(!loading);
        // Polled, since the list may find its place again only after a new layout.
        QTRY_COMPARE(f.harness.find<ListeEnColonnes>("liste-mouvements")->place(), place);
    }

    // The opening's reading answers after the one a sync tick started: the screen keeps the later reading's
    // movements, not the earlier answer that came last.
    void anEarlierReadingThatEndsLastShowsNothing()
    {
        SignedInScreenFixture f;
        int served = 0;
        f.t.server.on("GET", "/api/shops/shop-1/stock/movements", [&served](const RecordedRequest&) {
            const QJsonObject riz = mouvement("m1", "riz", "SALE", -3);
            // The first request gets one movement after 800 ms, later ones get two at once, so the
            // answers arrive in the reverse order of the requests and their sizes tell them apart.
            if (++served == 1)
                return FakeResponse::json(QJsonArray { riz }).delayed(800);
            return FakeResponse::json(QJsonArray { riz, mouvement("m2", "huile", "LOSS", -1) });
        });
        auto* screen = new StockHistoryScreen(f.t.container, boutique());
        QSignalSpy loaded(screen, &StockHistoryScreen::chargementTermine);
        f.harness.show(screen);
        // The opening's request must have reached the server before the tick; otherwise the tick's
        // own request could be the one that is delayed.
        QVERIFY(waitFor([&] { return served == 1; }));
        prevenirLesEcrans(f.t.container);
        QVERIFY(waitFor([&] { return !loaded.isEmpty(); }));
        // Two movements: the reading that ended first is the one started by the tick.
        QCOMPARE(screen->movements().size(), 2);
        // The first answer has come once the history it saves on the device is its own.
        InventoryRepository& stock = f.t.container.read(inventoryRepositoryProvider);
        // The saved history shrinking to one movement proves that the late answer has been
        // handled. Checking the screen any earlier would prove nothing.
        QVERIFY(waitFor([&] {
            const std::optional<QList<StockMovement>> saved = await(stock.cachedMovements("shop-1"));
            return saved && saved->size() == 1;
        }));
        f.harness.settle();
        QCOMPARE(screen->movements().size(), 2);
    }

    // The two rows send the same request under two roles and differ in whether it opens the
    // history.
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
        SignedInScreenFixture f(true, role);
        // The shop is not on the device yet: one refresh finds it.
        f.t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "shop-9" }, { "organizationId", "org-1" },
                { "name", "Bonapriso" }, { "currency", "XAF" }, { "timeZone", "Africa/Douala" } } }));
        f.t.server.on("GET", "/api/shops/shop-9/stock/movements", FakeResponse::json(QJsonArray {}));
        // A blank first route gives the navigator something to open the history over.
        f.harness.show(new QWidget);
        ouvrirMouvementsDemandes(
            f.t.container, DemandeOuvertureMouvements { "shop-9", QStringLiteral("riz") }, f.harness.navigator());
        if (opened) {
            QTRY_VERIFY(f.harness.find("stock-history-screen"));
            auto* screen = f.harness.find<StockHistoryScreen>("stock-history-screen");
            // The product named in the request becomes the highlighted one.
            QCOMPARE(screen->produitEnAvant(), std::optional<QString>("riz"));
            QCOMPARE(f.t.server.count("GET", "/api/organizations/org-1/shops"), 1);
        } else {
            // An absence cannot be polled for, so the test leaves a fixed time in which the screen
            // could have opened.
            QTest::qWait(200);
            QVERIFY(!f.harness.find("stock-history-screen"));
            // The role is refused before the shop is looked for: no request was sent to find it.
            QCOMPARE(f.t.server.count("GET", "/api/organizations/org-1/shops"), 0);
        }
    }
};

QUARNET_TEST(TestStockHistoryScreen)

} // namespace tst_stock_history_screen

#include "tst_stock_history_screen.moc"
