/*
 * Checks how the cash forecast is read, kept and served again when the server cannot give a good
 * one. A read through fetch() stores a good answer as received, under a key made of the shop and
 * the user, and falls back on that copy when the device is offline or the answer fails. With no
 * copy the failure reaches the caller. The starting balance typed by the user takes a separate
 * path: it is saved on the device and must not appear in a request.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/sync/cache_warmer.h"
#include "features/dashboard/data/cash_forecast_providers.h"
#include "platform/errors/app_errors.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_cash_forecast_repository {

namespace {

const QString shop = QStringLiteral("shop-1");
const QString path = QStringLiteral("/api/shops/shop-1/cash-forecast");

// A complete answer in which the sales figure is the one value that varies, so it tells which
// answer a result came from.
QJsonObject answer(double sales)
{
    return { { "currency", "XAF" }, { "today", "2026-03-02" }, { "historyDays", 28 }, { "horizonDays", 30 },
        { "recoverable", 0 }, { "dailyVariableExpenses", 0 },
        { "days", QJsonArray { QJsonObject { { "date", "2026-03-03" }, { "sales", sales } } } },
        { "obligations",
            QJsonArray { QJsonObject {
                { "date", "2026-03-10" }, { "kind", "RENT" }, { "label", "Loyer" }, { "amount", 120000 } } } },
        { "toCollect", QJsonArray {} } };
}

// The broken answers are built on sales of 1, so one that was wrongly served or stored would show
// against the 38000 of the good copy.
QJsonObject withoutHorizon()
{
    QJsonObject json = answer(1);
    json.remove("horizonDays");
    return json;
}

// Complete at the top level, but its one obligation lacks a field: a fault in a nested item must
// reject the whole answer.
QJsonObject withoutKind()
{
    QJsonObject json = answer(1);
    json.insert("obligations",
        QJsonArray { QJsonObject { { "date", "2026-03-10" }, { "label", "Loyer" }, { "amount", 120000 } } });
    return json;
}

// The inherited constructors let a test start offline with Fixture f(false).
struct Fixture : SignedInFixture
{
    using SignedInFixture::SignedInFixture;
    CashForecastRepository& repo() { return t.container.read(cashForecastRepositoryProvider); }
};

} // namespace

class TestCashForecastRepository : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheAnswerAsReceivedAndServesItOffline()
    {
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(answer(38000)));
        const CachedResult<CashForecast> fresh = await(f.repo().fetch(shop));
        QVERIFY(!fresh.fromCache);
        QCOMPARE(fresh.syncedAt, f.t.clock.now());
        QCOMPARE(fresh.data.days.at(0).sales, 38000.0);
        EntitySnapshotCache cache(f.database.helper(), f.t.clock);
        // The stored payload is the raw JSON, not a rewritten form of the parsed forecast.
        QCOMPARE(await(cache.read("cash-forecast:shop-1:user-1"))->payload, answer(38000));

        // An hour passes so that a copy stamped again on reading would show: syncedAt has to stay
        // the time of the first answer.
        f.t.clock.advance(3600 * 1000);
        f.t.connectivity.setOnline(false);
        const CachedResult<CashForecast> copy = await(f.repo().fetch(shop));
        QVERIFY(copy.fromCache);
        QCOMPARE(copy.syncedAt, fresh.syncedAt);
        QCOMPARE(copy.data.days.at(0).sales, 38000.0);
        // Still 1 after two reads: offline, the copy is served without trying the server.
        QCOMPARE(f.t.server.count("GET", path), 1);
    }

    void aFailedAnswerKeepsThePreviousCopy_data()
    {
        QTest::addColumn<FakeResponse>("failing");
        QTest::newRow("no horizonDays") << FakeResponse::json(withoutHorizon());
        QTest::newRow("an obligation without kind") << FakeResponse::json(withoutKind());
        QTest::newRow("not an object") << FakeResponse::json(QJsonArray {});
        QTest::newRow("server error") << FakeResponse::json(QJsonObject { { "message", "Calcul en panne." } }, 500);
    }
    void aFailedAnswerKeepsThePreviousCopy()
    {
        QFETCH(FakeResponse, failing);
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(answer(38000)));
        await(f.repo().fetch(shop));
        // Replaces the good answer for the same route. The device stays online, so fromCache below
        // comes from the failed answer and not from the connection.
        f.t.server.on("GET", path, failing);
        const CachedResult<CashForecast> result = await(f.repo().fetch(shop));
        QVERIFY(result.fromCache);
        QCOMPARE(result.data.days.at(0).sales, 38000.0);
        // The copy is still the good one.
        QCOMPARE(await(f.repo().cached(shop))->data.days.at(0).sales, 38000.0);
    }

    void withoutACopyTheFailureIsPassedOn()
    {
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(withoutKind()));
        // An unreadable answer surfaces as ArgumentError, and the check after it shows that
        // nothing was stored.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, await(f.repo().fetch(shop)));
        QVERIFY(!await(f.repo().cached(shop)));

        f.t.server.on("GET", path, FakeResponse::json(QJsonObject { { "message", "Calcul en panne." } }, 500));
        const std::exception_ptr failure = failureOf(f.repo().fetch(shop));
        // The fallback word differs from the server's text, so the match proves that the server's
        // own message got through.
        QCOMPARE(messageOuRepli(failure, "repli"), QString("Calcul en panne."));
    }

    void offlineWithoutACopy()
    {
        Fixture f(false);
        // The failure is captured once, so its type and its message are checked on the same read.
        const std::exception_ptr failure = failureOf(f.repo().fetch(shop));
        QVERIFY_THROWS_EXCEPTION(StateError, std::rethrow_exception(failure));
        QCOMPARE(
            messageOf(failure), QString("Hors ligne : aucune prévision de trésorerie en cache pour cette boutique."));
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void theBalanceStaysOnTheDevice()
    {
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(answer(38000)));
        QVERIFY(!await(f.repo().startingBalance(shop)));
        await(f.repo().saveStartingBalance(shop, 987654.5));
        // The minute between the two saves makes their times differ, so savedAt has to come from
        // the second.
        f.t.clock.advance(60 * 1000);
        // A read made once a balance exists gives the loop below a request that could have carried
        // it.
        await(f.repo().fetch(shop));
        await(f.repo().saveStartingBalance(shop, 123456.25));
        const std::optional<StartingBalance> balance = await(f.repo().startingBalance(shop));
        QVERIFY(balance);
        QCOMPARE(balance->amount, 123456.25);
        QCOMPARE(balance->savedAt, f.t.clock.now());
        // The balance belongs to one shop; another shop of the same user has none.
        QVERIFY(!await(f.repo().startingBalance("shop-2")));
        for (const RecordedRequest& r : f.t.server.requests()) {
            // Path, query and body are searched together, for the whole part of each amount, so
            // the way the decimals are written does not matter.
            const QByteArray sent = r.path.toUtf8() + r.query.toString().toUtf8() + r.body;
            QVERIFY2(!sent.contains("987654") && !sent.contains("123456"), sent.constData());
        }
    }

    void aBalanceThatIsNoNumberIsNoBalance()
    {
        Fixture f;
        EntitySnapshotCache cache(f.database.helper(), f.t.clock);
        // The amount is text here, not a number: it is read as no balance at all, neither
        // converted nor taken as 0.
        await(cache.save("cash-forecast-balance:shop-1:user-1", QJsonObject { { "amount", "150000" } }));
        QVERIFY(!await(f.repo().startingBalance(shop)));
    }

    void theWarmerReadsTheForecast()
    {
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(answer(38000)));
        // Registration has to come first: the step is then found by its title and run by hand, and
        // a stored copy proves that it did its work.
        enregistrerLePrechauffageDeLaPrevision(f.t.container);
        const CacheWarmSteps::Read* read = f.t.container.read(cacheWarmStepsProvider).find("argent dans 30 jours");
        QVERIFY(read);
        await((*read)(f.t.container, shop));
        QVERIFY(await(f.repo().cached(shop)));
    }
};

QUARNET_GUILESS_TEST(TestCashForecastRepository)

} // namespace tst_cash_forecast_repository

#include "tst_cash_forecast_repository.moc"
