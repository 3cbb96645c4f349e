/*
 * Runs the till history screen against a fake server and a temporary local database. Tests stub
 * the answers first, then let the fixture push the screen and wait for its first load, and only
 * then count tiles, apply filters or ask for another page. Tills come from the server when online
 * and from sessions recorded through the repository when offline. The later tests check that
 * filtering by state works on what is already loaded, and that a late answer for old dates never
 * mixes with the new ones.
 */
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_history_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_cash_session_history_screen {

namespace {

// The page number and the dates travel as query items, so one stub on this path answers each page
// and each date range.
const QString base = "/api/shops/shop-1/cash-sessions";

// Builds a closed till whose ids and day both follow from n: closedTill(3, 0) is s-3 on
// 2026-02-04. Keep n between 0 and 27, or the date falls outside February. The expected cash is
// derived from the gap so that counted minus expected always equals it: a gap of 500 gives 100 -
// (-400).
QJsonObject closedTill(int n, double gap)
{
    return QJsonObject { { "clientSessionId", QString("c-%1").arg(n) }, { "shopId", "shop-1" },
        { "id", QString("s-%1").arg(n) }, { "openingFloat", 0 }, { "currency", "XAF" },
        { "openedAt", QString("2026-02-%1T07:00:00Z").arg(n + 1, 2, 10, QChar('0')) },
        { "closedAt", QString("2026-02-%1T19:00:00Z").arg(n + 1, 2, 10, QChar('0')) }, { "countedCash", 100 },
        { "expectedCash", 100 - gap }, { "discrepancy", gap } };
}

// The harness is built on the clock of the container, so t must stay declared before harness.
struct Fixture
{
    explicit Fixture(bool online = true) : t(online), harness(QSize(1280, 900), t.clock)
    {
        t.signIn();
        connaitreLesBoutiques(db.open(), { "shop-1" });
        harness.show(new QLabel("Caisse"));
    }
    void open()
    {
        screen = new CashSessionHistoryScreen(t.container, "shop-1", "XAF");
        harness.navigator()->push(screen);
        // The first load may end before the screen is even pushed: wait on the state, not on a signal.
        QTRY_VERIFY(!screen->isLoading());
        harness.settle();
    }
    // Looks only in the page on top of the navigator, so a detail pushed over the list would
    // change the count.
    int tiles() const { return int(harness.navigator()->top()->findChildren<QWidget*>("caisse-tuile").size()); }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    QPointer<CashSessionHistoryScreen> screen;
};

} // namespace

class TestCashSessionHistoryScreen : public QObject
{
    Q_OBJECT
private slots:
    // Each till of the history, and its detail, names who opened and closed it as the server names the
    // shop's sellers, and the signed-in person by their own name.
    void theHistoryNamesWhoOpenedAndClosed()
    {
        Fixture f;
        QJsonObject till = closedTill(3, 0);
        till.insert("openedByEmail", "brice@example.com");
        // The capitals are deliberate: the sellers stubbed below do not include this address, so
        // the name Awa Diallo can only come from the signed-in person, matched whatever the case.
        till.insert("closedByEmail", "AWA@example.com");
        f.t.server.on("GET", base, FakeResponse::json(QJsonArray { till }));
        f.t.server.on("GET", "/api/shops/shop-1/sellers",
            FakeResponse::json(QJsonArray {
                QJsonObject { { "id", "u-2" }, { "email", "brice@example.com" }, { "name", "Brice Ndjock" } } }));
        f.open();
        const QString line = "Ouverte par Brice Ndjock · clôturée par Awa Diallo";
        QTRY_VERIFY(f.harness.shows(line));
        QVERIFY(!f.harness.shows("@example.com"));
        QVERIFY(f.harness.click("caisse-tuile"));
        QTRY_VERIFY(f.harness.find("cash-session-detail"));
        f.harness.settle();
        QVERIFY(f.harness.shows(line));
    }

    void offlineListsEveryLocalSession()
    {
        Fixture f(false);
        auto& repo = f.t.container.read(cashSessionRepositoryProvider);
        for (int i = 0; i < 7; ++i) {
            // Each session is closed before the next one opens, so the shop never holds two open
            // tills. No count of the drawer is given (std::nullopt).
            const CashSession s = await(repo.openSession("XAF", "shop-1", i));
            await(repo.closeSession(s.clientSessionId, std::nullopt, "shop-1", i));
        }
        f.open();
        QCOMPARE(f.tiles(), 7);
        QVERIFY(f.screen->reportsUnavailable());
        QVERIFY(f.harness.find("caisses-rapports-indisponibles"));
        QVERIFY(f.harness.shows("Hors ligne : les écarts"));
        QVERIFY(!f.harness.find("caisses-charger-plus"));
    }

    void pagesAndStateFilter()
    {
        Fixture f;
        QJsonArray first;
        // Indices 0, 3, 6 and 9 get a gap of 500, the six others 0.004, which is too small to
        // count as a gap. The filter below must therefore keep 4 tiles out of 10.
        for (int i = 0; i < 10; ++i)
            first.append(closedTill(i, i % 3 == 0 ? 500 : 0.004));
        f.t.server.on("GET", base, [first](const RecordedRequest& r) {
            // The second page only repeats sessions already held.
            return FakeResponse::json(r.query.queryItemValue("page") == "0" ? first : first);
        });
        f.open();
        QCOMPARE(f.tiles(), 10);
        QVERIFY(f.screen->hasMore());
        QVERIFY(f.harness.find("caisses-charger-plus"));

        f.screen->applyFilter(std::nullopt, std::nullopt, CaisseEtat::avecEcart);
        f.harness.settle();
        QCOMPARE(f.tiles(), 4);
        // Still the single request of the first load: the state filter sorts the tills already
        // held and asks the server for nothing.
        QCOMPARE(f.t.server.count("GET", base), 1);
        QVERIFY(f.harness.shows("La recherche porte sur les caisses déjà chargées"));

        // The spy is set before the click, because the load may end while the click is still being
        // handled; a wait started afterwards would then miss the signal.
        QSignalSpy loaded(f.screen.data(), &CashSessionHistoryScreen::loaded);
        f.harness.click("caisses-charger-plus");
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.t.server.requestsTo("GET", base).last().query.queryItemValue("page"), "1");
        // Page 1 brought ten rows but not one new session, which ends the paging. The tile count
        // below also shows that repeated sessions are not listed twice.
        QVERIFY(!f.screen->hasMore());
        QVERIFY(!f.harness.find("caisses-charger-plus"));
        QCOMPARE(f.tiles(), 4);
    }

    // Dates changed while a reading and a « plus » page are under way: only the reading of the new dates shows.
    void onlyTheReadingOfTheLatestDatesShows()
    {
        Fixture f;
        QJsonArray oldDates;
        for (int i = 0; i < 10; ++i)
            oldDates.append(closedTill(i, 0));
        int served = 0;
        f.t.server.on("GET", base, [&served, oldDates](const RecordedRequest& r) {
            ++served;
            if (r.query.hasQueryItem("from"))
                return FakeResponse::json(QJsonArray { closedTill(20, 0) });
            // The old dates' answers come last.
            return FakeResponse::json(oldDates).delayed(served == 1 ? 0 : 600);
        });
        f.open();
        QCOMPARE(f.tiles(), 10);
        QVERIFY(f.harness.click("caisses-charger-plus"));
        // The page request must have reached the server before the dates change, otherwise the two
        // readings would not overlap and the test would prove nothing.
        QVERIFY(waitFor([&] { return served == 2; }));
        f.screen->applyFilter(QDate(2026, 2, 21), QDate(2026, 2, 21), std::nullopt);
        QVERIFY(waitFor([&] { return served == 3 && !f.screen->isLoading(); }));
        // The old page has come and gone unseen: nothing is in flight any more.
        QVERIFY(waitUntilQuiet());
        f.harness.settle();
        // One tile is the till of the new dates; any more would mean that the delayed page of old
        // tills had been added to it.
        QCOMPARE(f.tiles(), 1);
        QVERIFY(!f.screen->hasMore());
    }
};

QUARNET_TEST(TestCashSessionHistoryScreen)

} // namespace tst_cash_session_history_screen

#include "tst_cash_session_history_screen.moc"
