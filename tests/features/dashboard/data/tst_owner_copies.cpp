/*
 * Checks that figures reserved for the owner stay out of reach of other users of the same device,
 * even though copies of them are kept there. One device object holds the database, the container
 * and a fake server that answers according to who is signed in; each kind of read is reduced to a
 * yes or no, so a single scenario covers them all. The scenario signs users in and out in a fixed
 * order, and later steps depend on the copies left by the first. A second test covers the balance
 * typed by the owner, which follows other rules at sign-out.
 */
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/dashboard/data/cash_forecast_providers.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/data/evening_summary_providers.h"
#include "features/dashboard/data/monthly_statement_providers.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_owner_copies {

namespace {

const QString shop = QStringLiteral("shop-1");

// The revenue of 15000 is the value servi() looks for; changing it here alone makes the dashboard
// read count as not served.
QJsonObject dashboard()
{
    return { { "currency", "XAF" }, { "today", "2026-03-02" }, { "salesCountToday", 3 }, { "revenueToday", 15000 },
        { "estimatedProfitToday", 1000 }, { "salesCountMonth", 40 }, { "revenueMonth", 200000 },
        { "estimatedProfitMonth", 30000 },
        { "customerDebt",
            QJsonObject { { "totalOutstanding", 5000 }, { "overdueAmount", 1000 }, { "overdueCustomersCount", 1 } } },
        { "healthScore",
            QJsonObject { { "overallScore", 72 }, { "stockControlScore", 90 }, { "debtControlScore", 80 },
                { "salesRegularityScore", 70 }, { "stockoutScore", 60 }, { "expenseControlScore", 50 },
                { "recentInventoryScore", 40 } } } };
}

QJsonObject trend()
{
    return { { "currency", "XAF" }, { "period", "MONTH" },
        { "points",
            QJsonArray { QJsonObject { { "periodStart", "2026-03-01" }, { "salesCount", 2 }, { "revenue", 1500 } } } },
        { "totalRevenue", 1500 }, { "totalSalesCount", 2 }, { "previousTotalRevenue", 0 },
        { "previousTotalSalesCount", 0 } };
}

// One day only, since servi() recognises this forecast by its single day.
QJsonObject forecast()
{
    return { { "currency", "XAF" }, { "today", "2026-03-02" }, { "historyDays", 28 }, { "horizonDays", 30 },
        { "recoverable", 0 }, { "dailyVariableExpenses", 0 },
        { "days", QJsonArray { QJsonObject { { "date", "2026-03-03" }, { "sales", 38000 } } } },
        { "obligations", QJsonArray {} }, { "toCollect", QJsonArray {} } };
}

QJsonObject eveningSummary()
{
    return { { "shopId", shop }, { "date", "2026-03-01" }, { "generatedAt", "2026-03-01T22:04:00Z" },
        { "currency", "XAF" }, { "salesCount", 3 }, { "revenue", 1250 } };
}

QJsonArray statements()
{
    return { QJsonObject { { "month", "2026-02" }, { "currency", "XAF" }, { "revenue", 90000 }, { "salesCount", 3 } } };
}

// A device the owner ("user-1") used, then an employee ("user-2"); the server refuses owner figures to
// anyone but the owner.
struct Appareil
{
    Appareil()
    {
        database.open();
        t.server.on("GET", "/api/shops/shop-1/dashboard", reserve(dashboard()));
        // An empty object is enough: the consolidated read is judged by whether it throws, not by
        // its figures.
        t.server.on("GET", "/api/organizations/org-1/dashboard/consolidated", reserve(QJsonObject()));
        t.server.on("GET", "/api/shops/shop-1/dashboard/sales-trend", reserve(trend()));
        t.server.on("GET", "/api/shops/shop-1/cash-forecast", reserve(forecast()));
        t.server.on("GET", "/api/shops/shop-1/evening-summaries/latest", reserve(eveningSummary()));
        t.server.on("GET", "/api/shops/shop-1/monthly-statements", reserve(statements()));
    }

    // The handler keeps a pointer to this object, so the object must stay in place while the
    // server can be called. The answer is captured by value.
    std::function<FakeResponse(const RecordedRequest&)> reserve(QJsonValue answer)
    {
        return [this, answer](const RecordedRequest&) {
            // The flag is read when the request arrives, so handlers registered once in the
            // constructor follow each later sign-in.
            return proprietaireConnecte ? FakeResponse::json(answer)
                                        : FakeResponse::json(QJsonObject { { "message", "Accès refusé" } }, 403);
        };
    }

    void connecter(const QString& userId, const QString& role)
    {
        // Sets the server's view of the user, while the call below sets the device's. The two must
        // change together, or the server would answer for the wrong person.
        proprietaireConnecte = role == QLatin1String("OWNER");
        // A new session is saved over the previous one without signing out, so the copies of the
        // user before are still on the device.
        await(
            t.container.read(sessionStoreProvider)
                .saveSession(QStringLiteral("access"), QStringLiteral("refresh"), QStringLiteral("org-1"), userId, role,
                    QStringLiteral("awa@example.com"), std::nullopt, QStringLiteral("Awa"), QStringLiteral("Diallo")));
    }

    // Whether the read gives the figures (from the server or from the device), rather than failing or
    // giving nothing.
    bool servi(const QString& lecture)
    {
        // A refusal or a missing copy may show up as an exception or as an empty result, depending
        // on the read. Both become false here.
        try {
            if (lecture == "dashboard")
                return await(t.container.read(dashboardRepositoryProvider).fetchDashboard(shop, true)).data.revenueToday
                    == 15000;
            // The comma operator drops the decoded value and gives true; an exception skips it and
            // ends in the catch below.
            if (lecture == "consolidated")
                return (await(t.container.read(dashboardRepositoryProvider).fetchConsolidatedDashboard("org-1", true)),
                    true);
            if (lecture == "trend")
                return await(t.container.read(dashboardRepositoryProvider)
                                 .fetchSalesTrend(shop, tendance::TrendPeriod::month))
                           .data.points.size()
                    == 1;
            if (lecture == "forecast")
                return await(t.container.read(cashForecastRepositoryProvider).fetch(shop)).data.days.size() == 1;
            if (lecture == "evening summary")
                return await(t.container.read(eveningSummaryRepositoryProvider).dernier(shop)).bilan.has_value();
            if (lecture == "monthly statements")
                return !await(t.container.read(monthlyStatementRepositoryProvider).liste(shop)).bilans.isEmpty();
        } catch (const std::exception&) {
            return false;
        }
        // Reached only for a name that no branch knows. Returning false instead would let a
        // misspelt row pass the checks that expect a refusal.
        qFatal("unknown read");
    }

    // Declared before the container, so it is destroyed after it.
    TemporaryDatabase database;
    TestContainer t;
    bool proprietaireConnecte = false;
};

} // namespace

class TestOwnerCopies : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheirReaderIsServedTheCopiesAndSignOutRemovesThem_data()
    {
        QTest::addColumn<QString>("lecture");
        // These names must match the branches of servi() letter for letter.
        for (const char* lecture :
            { "dashboard", "consolidated", "trend", "forecast", "evening summary", "monthly statements" })
            QTest::newRow(lecture) << QString::fromLatin1(lecture);
    }
    void onlyTheirReaderIsServedTheCopiesAndSignOutRemovesThem()
    {
        QFETCH(QString, lecture);
        Appareil d;
        d.connecter("user-1", "OWNER");
        // This successful read, made online, is also what puts the copy on the device for the
        // steps below.
        QVERIFY(d.servi(lecture));

        // The employee signed in after the owner: refused by the server, then offline.
        d.connecter("user-2", "EMPLOYEE");
        QVERIFY(!d.servi(lecture));
        // The connection is not restored after this, so the later results come from the device and
        // not from the server.
        d.t.connectivity.setOnline(false);
        QVERIFY(!d.servi(lecture));
        // A role left empty is an employee's.
        d.connecter("user-2", "");
        QVERIFY(!d.servi(lecture));

        // The owner finds the copy again; the same user no longer an owner does not.
        d.connecter("user-1", "OWNER");
        // Shows that the refusals above hid the copy without deleting it.
        QVERIFY(d.servi(lecture));
        // Changes the role within the same session and for the same user, so matching the user id
        // alone would still serve the copy.
        await(d.t.container.read(sessionStoreProvider)
                  .updateIdentity("awa@example.com", "Awa", "Diallo", std::nullopt, std::nullopt, "EMPLOYEE"));
        QVERIFY(!d.servi(lecture));

        // Signing out removes it from the device.
        d.connecter("user-1", "OWNER");
        // Signing out happens offline here, so the removal cannot depend on reaching the server.
        await(d.t.container.read(authRepositoryProvider).logout());
        d.connecter("user-1", "OWNER");
        // The same owner is back with the right role, so finding nothing means the copy is gone
        // and not merely hidden.
        QVERIFY(!d.servi(lecture));
    }

    void theMoneyAtHandIsTheOwnersOnly()
    {
        Appareil d;
        d.connecter("user-1", "OWNER");
        // One repository is used across all the sign-ins, so the reader has to be checked at each
        // call and not once at creation.
        CashForecastRepository& repo = d.t.container.read(cashForecastRepositoryProvider);
        await(repo.saveStartingBalance(shop, 150000));
        QCOMPARE(await(repo.startingBalance(shop))->amount, 150000.0);
        d.connecter("user-2", "EMPLOYEE");
        // Reading gives an employee nothing without failing, whereas writing throws.
        QVERIFY(!await(repo.startingBalance(shop)));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(repo.saveStartingBalance(shop, 1)));
        d.connecter("user-1", "OWNER");
        // The amount is still 150000, so the refused write of 1 left no trace.
        QCOMPARE(await(repo.startingBalance(shop))->amount, 150000.0);
        // Typed by the owner, not a copy of the server's: signing out does not lose it.
        await(d.t.container.read(authRepositoryProvider).logout());
        d.connecter("user-1", "OWNER");
        QCOMPARE(await(repo.startingBalance(shop))->amount, 150000.0);
    }
};

QUARNET_GUILESS_TEST(TestOwnerCopies)

} // namespace tst_owner_copies

#include "tst_owner_copies.moc"
