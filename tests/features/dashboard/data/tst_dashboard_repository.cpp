/*
 * Checks when the dashboard repository asks the server, when it reuses a recent copy and what it
 * serves when an answer fails. The shop dashboard, the consolidated one and the sales trend are
 * each stored after a good read, but the tests show reuse of a young copy for the shop dashboard
 * and a new request each time for the trend. A test scripts an answer, reads through repo(), moves
 * the clock or the connection, then reads again. It compares the server's request count with
 * fromCache and syncedAt, and snapshot() shows what is really stored.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/providers/core_providers.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "platform/errors/app_errors.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_dashboard_repository {

namespace {

const QString shop = QStringLiteral("shop-1");
const QString path = QStringLiteral("/api/shops/shop-1/dashboard");
const QString consolidatedPath = QStringLiteral("/api/organizations/org-1/dashboard/consolidated");

QJsonObject health(double overall)
{
    return { { "overallScore", overall }, { "stockControlScore", 90 }, { "debtControlScore", 80 },
        { "salesRegularityScore", 70 }, { "stockoutScore", 60 }, { "expenseControlScore", 50 },
        { "recentInventoryScore", 40 } };
}

// Holds the parts a dashboard cannot do without and leaves out the optional ones, such as the top
// products, the stock summary and the returns, so their defaults can be tested from it.
QJsonObject answer(double revenueToday)
{
    return { { "currency", "XAF" }, { "today", "2026-03-02" }, { "salesCountToday", 3 },
        { "revenueToday", revenueToday }, { "estimatedProfitToday", 1000 }, { "salesCountMonth", 40 },
        { "revenueMonth", 200000 }, { "estimatedProfitMonth", 30000 },
        { "customerDebt",
            QJsonObject { { "totalOutstanding", 5000 }, { "overdueAmount", 1000 }, { "overdueCustomersCount", 1 } } },
        { "healthScore", health(72) } };
}

// Takes the object by value, as does the helper below, so the caller's JSON stays unchanged and
// one answer can give several variants.
QJsonObject without(QJsonObject json, const QString& key)
{
    json.remove(key);
    return json;
}

QJsonObject with(QJsonObject json, const QString& key, const QJsonValue& value)
{
    json.insert(key, value);
    return json;
}

struct Fixture : SignedInFixture
{
    using SignedInFixture::SignedInFixture;
    DashboardRepository& repo() { return t.container.read(dashboardRepositoryProvider); }
    // The signed-in user's copy kept under `key`.
    std::optional<CachedSnapshot> snapshot(const QString& key)
    {
        // Built with the session store and a reader rule, the cache finds the signed-in user's
        // copy by itself. That is why the keys passed here, such as "dashboard:shop-1", do not
        // name the user.
        EntitySnapshotCache cache(
            t.container.read(sessionStoreProvider), Lecteurs::proprietaireOuGerant, database.helper(), t.clock);
        return await(cache.read(key));
    }
};

} // namespace

class TestDashboardRepository : public QObject
{
    Q_OBJECT
private slots:
    void reusesAYoungCopyOnlyOnlineAndUnforced()
    {
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(answer(15000)));
        const CachedResult<ShopDashboard> first = await(f.repo().fetchDashboard(shop));
        QCOMPARE(f.t.server.count("GET", path), 1);
        QCOMPARE(f.t.server.requestsTo("GET", path).at(0).query.queryItemValue("topProducts"), "10");
        QVERIFY(!first.fromCache);

        // At 19 s the copy is still young enough: no request is made, and the result counts as
        // fresh, with fromCache false and the time of the first read.
        f.t.clock.advance(19000);
        const CachedResult<ShopDashboard> young = await(f.repo().fetchDashboard(shop));
        QCOMPARE(f.t.server.count("GET", path), 1);
        QVERIFY(!young.fromCache);
        QCOMPARE(young.syncedAt, first.syncedAt);

        // The forced read also stores a new copy, so the age counted below starts again from here.
        await(f.repo().fetchDashboard(shop, true));
        QCOMPARE(f.t.server.count("GET", path), 2); // forced: always asked

        f.t.clock.advance(19000);
        f.t.connectivity.setOnline(false);
        // The copy is 19 s old again, as young as the one reused above, but offline it is marked
        // as coming from the cache.
        const CachedResult<ShopDashboard> offline = await(f.repo().fetchDashboard(shop));
        QVERIFY(offline.fromCache);
        // The clock less 19 s is the moment of the forced read, which shows that its answer
        // replaced the first.
        QCOMPARE(offline.syncedAt, f.t.clock.now().addMSecs(-19000));
        QCOMPARE(f.t.server.count("GET", path), 2);

        f.t.connectivity.setOnline(true);
        f.t.clock.advance(1000); // 20 s after the last save
        // 19 s plus 1 s makes exactly 20 s, and the server is asked: the limit itself is already
        // too old for reuse.
        await(f.repo().fetchDashboard(shop));
        QCOMPARE(f.t.server.count("GET", path), 3);
    }

    // An answer that does not read, a refusal or a dropped connection: the last good copy stays and is
    // served as from the cache.
    void aFailedAnswerKeepsTheCopy_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::newRow("no healthScore") << FakeResponse::json(without(answer(1), "healthScore"));
        QTest::newRow("no customerDebt") << FakeResponse::json(without(answer(1), "customerDebt"));
        QTest::newRow("today not a date") << FakeResponse::json(with(answer(1), "today", "hier"));
        // The date at the start is valid, so this row makes sure the whole text is checked and not
        // just its first ten characters.
        QTest::newRow("today with trailing characters")
            << FakeResponse::json(with(answer(1), "today", "2026-03-02xyz"));
        // The returns are optional, but once they are present as an object their amounts must be
        // numbers; text there rejects the whole answer.
        const QJsonObject badReturns { { "refunded", "beaucoup" } };
        QTest::newRow("bad returnsToday") << FakeResponse::json(with(answer(1), "returnsToday", badReturns));
        QTest::newRow("bad returnsWeek") << FakeResponse::json(with(answer(1), "returnsWeek", badReturns));
        QTest::newRow("bad returnsMonth") << FakeResponse::json(with(answer(1), "returnsMonth", badReturns));
        QTest::newRow("bad profitBreakdownToday")
            << FakeResponse::json(with(answer(1), "profitBreakdownToday", QJsonObject { { "profit", QJsonArray {} } }));
        QTest::newRow("not an object") << FakeResponse::json(QJsonArray { 1 });
        QTest::newRow("server error") << FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500);
        QTest::newRow("dropped") << FakeResponse::dropped();
    }
    void aFailedAnswerKeepsTheCopy()
    {
        QFETCH(FakeResponse, response);
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(answer(15000)));
        await(f.repo().fetchDashboard(shop));
        // Taken before the failure, to show afterwards that both the payload and its time are
        // untouched.
        const std::optional<CachedSnapshot> before = f.snapshot("dashboard:shop-1");
        f.t.server.on("GET", path, response);
        // A minute is well past the 20 s of reuse. Without it the young copy would be served and
        // the failing answer would never be requested.
        f.t.clock.advance(60000);
        const CachedResult<ShopDashboard> served = await(f.repo().fetchDashboard(shop));
        QVERIFY(served.fromCache);
        // The failing dashboards carry revenue of 1, so 15000 can only be the stored copy.
        QCOMPARE(served.data.revenueToday, 15000.0);
        const std::optional<CachedSnapshot> after = f.snapshot("dashboard:shop-1");
        QCOMPARE(after->payload, before->payload);
        QCOMPARE(after->syncedAt, before->syncedAt);
    }

    void withoutACopyTheOfflineMessage()
    {
        Fixture f(false);
        // The first read checks the type of the error, and the second, made the same way, its
        // text.
        QVERIFY_THROWS_EXCEPTION(StateError, await(f.repo().fetchDashboard(shop)));
        try {
            await(f.repo().fetchDashboard(shop));
        } catch (const StateError& e) {
            QCOMPARE(e.message(), "Hors ligne : aucune donnée de tableau de bord en cache pour cette boutique.");
        }
        f.t.connectivity.setOnline(true);
        // The device is online here and the server refuses with 503, yet with no copy the caller
        // gets the same kind of offline message.
        f.t.server.on("GET", consolidatedPath, FakeResponse::json(QJsonObject(), 503));
        try {
            await(f.repo().fetchConsolidatedDashboard("org-1"));
            // Reached if no exception comes; without it the test would pass without having checked
            // the message.
            QFAIL("no copy: the read fails");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), "Hors ligne : aucune donnée de tableau de bord consolidé en cache.");
        }
        // Neither failure may leave a shop dashboard behind.
        QVERIFY(!await(f.repo().cachedDashboard(shop)));
    }

    void readsTheOptionalPartsWithTheirDefaults()
    {
        Fixture f;
        QJsonObject json = answer(1);
        // A number where an object is expected counts as no returns, so the total is 0. This
        // differs from an object holding a bad amount, which rejects the answer.
        json.insert("returnsToday", 12);
        json.insert("returnsWeek", QJsonValue());
        // A full timestamp is accepted for the day, unlike the date followed by stray letters in
        // the failing rows.
        json.insert("today", "2026-03-02T08:00:00Z");
        json.insert("profitBreakdownMonth", "beaucoup");
        json.insert("topProducts", QJsonValue());
        f.t.server.on("GET", path, FakeResponse::json(json));
        const ShopDashboard d = await(f.repo().fetchDashboard(shop)).data;
        // The stock summary is absent from the answer, so its count falls back to 0; absent or
        // null lists come out empty.
        QCOMPARE(d.stockSummary.totalProducts, 0);
        QVERIFY(d.topProducts.isEmpty() && d.lowStockProducts.isEmpty() && d.dailySales.isEmpty());
        QCOMPARE(d.returnsToday.total, 0.0);
        QCOMPARE(d.profitBreakdownMonth.revenue, 0.0);
        // The required parts are still read normally next to the defaulted ones.
        QCOMPARE(d.healthScore.overallScore, 72.0);
        QCOMPARE(d.customerDebt.overdueCustomersCount, 1);
    }

    void consolidatedAndTrendKeepTheirCopies()
    {
        Fixture f;
        // An empty object is a valid consolidated answer: it gives empty lists and is stored like
        // any other.
        f.t.server.on("GET", consolidatedPath, FakeResponse::json(QJsonObject()));
        const ConsolidatedDashboard empty = await(f.repo().fetchConsolidatedDashboard("org-1")).data;
        QVERIFY(empty.totals.isEmpty() && empty.shops.isEmpty());
        QVERIFY(f.snapshot("dashboard_consolidated:org-1"));

        const QString trendPath = "/api/shops/shop-1/dashboard/sales-trend";
        const QJsonObject trend { { "currency", "XAF" }, { "period", "MONTH" },
            { "points",
                QJsonArray {
                    QJsonObject { { "periodStart", "2026-03-01" }, { "salesCount", 2 }, { "revenue", 1500 } } } },
            { "totalRevenue", 1500 }, { "totalSalesCount", 2 }, { "previousTotalRevenue", 0 },
            { "previousTotalSalesCount", 0 } };
        f.t.server.on("GET", trendPath, FakeResponse::json(trend));
        await(f.repo().fetchSalesTrend(shop, tendance::TrendPeriod::month));
        // The clock has not moved since the read above, so a reuse rule like the dashboard's would
        // have left the count at 1.
        await(f.repo().fetchSalesTrend(shop, tendance::TrendPeriod::month));
        QCOMPARE(f.t.server.count("GET", trendPath), 2); // never reused
        QCOMPARE(f.t.server.requestsTo("GET", trendPath).at(0).query.queryItemValue("period"), "MONTH");
        // A trend without its points does not read, so the copy from the earlier reads is served
        // and stays as it was.
        f.t.server.on("GET", trendPath, FakeResponse::json(without(trend, "points")));
        const CachedResult<tendance::SalesTrend> copy
            = await(f.repo().fetchSalesTrend(shop, tendance::TrendPeriod::month));
        QVERIFY(copy.fromCache);
        QCOMPARE(copy.data.points.size(), 1);
        // The key ends with the period, so a trend for another period would have its own copy.
        QCOMPARE(f.snapshot("sales_trend:shop-1:MONTH")->payload, trend);
    }
};

QUARNET_GUILESS_TEST(TestDashboardRepository)

} // namespace tst_dashboard_repository

#include "tst_dashboard_repository.moc"
