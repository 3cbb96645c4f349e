/*
 * Checks which reads CacheWarmer makes ahead of time for a shop and a role, and when it leaves
 * them out. Fixture registers a recording step under each label of the step table, so a test can
 * count reads, slow them down, make one fail or cut the connection midway. The marker in the
 * database is the other witness: it holds the number of steps that succeeded.
 */
#include "core/sync/cache_warmer.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace tst_cache_warmer {

namespace {

// The knobs are read while a step runs, so a test sets them before calling prechauffer(). The
// steps capture this, so a Fixture must stay where it was built.
struct Fixture
{
    TemporaryDatabase database;
    TestContainer t;
    QStringList reads;
    QString failing;
    // -1 never matches, since the list holds at least one read when it is compared.
    int goOfflineAfter = -1;
    int slowMs = 0;

    Fixture()
    {
        database.open();
        CacheWarmSteps& steps = t.container.read(cacheWarmStepsProvider);
        for (const auto& step : CacheWarmSteps::table()) {
            const QString label = step.label;
            steps.add(label, [this, label](ProviderContainer&, QString shopId) -> QCoro::Task<> {
                // Sleeps on the system clock, not the test clock, so the step really suspends and
                // other requests can arrive meanwhile.
                if (slowMs > 0)
                    co_await Clock::system().sleep(slowMs);
                // Recorded before the failure below, so a failing step still counts as a read.
                reads << label + QLatin1Char('@') + shopId;
                if (reads.size() == goOfflineAfter)
                    t.connectivity.setOnline(false);
                if (label == failing)
                    throw StateError(QStringLiteral("refusé"));
            });
        }
    }
    CacheWarmer& warmer() { return t.container.read(cacheWarmerProvider); }
    // Reads the snapshot from the database rather than asking the warmer, so it shows what was
    // actually stored. No snapshot gives nullopt, which differs from a marker of 0 steps.
    std::optional<int> marker(const QString& shop)
    {
        const auto snapshot = await(EntitySnapshotCache(database.helper(), t.clock).read(CacheWarmer::cle(shop)));
        if (!snapshot)
            return std::nullopt;
        return snapshot->payload.value("etapes").toInt();
    }
};

} // namespace

class TestCacheWarmer : public QObject
{
    Q_OBJECT
private slots:
    void rolesChooseTheSteps_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("steps");
        // The counts are tied to the step table: adding a step or changing its roles means
        // changing them.
        QTest::newRow("owner") << "OWNER" << 14;
        QTest::newRow("manager") << "SHOP_MANAGER" << 10;
        QTest::newRow("employee") << "EMPLOYEE" << 7;
    }
    void rolesChooseTheSteps()
    {
        QFETCH(QString, role);
        QFETCH(int, steps);
        Fixture f;
        await(f.warmer().prechauffer("s1", role));
        QCOMPARE(f.reads.size(), steps);
        QCOMPARE(f.reads.first(), QStringLiteral("catalogue@s1"));
        QCOMPARE(f.marker("s1"), std::optional<int>(steps));
        if (role == "OWNER")
            QCOMPARE(f.reads.last(), QStringLiteral("dépenses récurrentes@s1"));
    }

    void atMostOnceEveryTwelveHours()
    {
        Fixture f;
        await(f.warmer().prechauffer("s1", "OWNER"));
        // One second short of the period, so the second request must add nothing to the 14 reads.
        f.t.clock.advance(qint64(CacheWarmer::periodSeconds - 1) * 1000);
        await(f.warmer().prechauffer("s1", "OWNER"));
        QCOMPARE(f.reads.size(), 14);
        // This reaches the period exactly. The bound is inclusive, so a full second pass runs: 14
        // + 14 = 28.
        f.t.clock.advance(1000);
        await(f.warmer().prechauffer("s1", "OWNER"));
        QCOMPARE(f.reads.size(), 28);
    }

    void concurrentRequestsShareOnePass()
    {
        Fixture f;
        // Keeps the first pass unfinished when the second request arrives. Otherwise the marker of
        // a completed pass could be what stops it, and sharing would go untested.
        f.slowMs = 2;
        auto first = f.warmer().prechauffer("s1", "OWNER");
        auto second = f.warmer().prechauffer("s1", "OWNER");
        auto other = f.warmer().prechauffer("s2", "EMPLOYEE");
        await(std::move(first));
        await(std::move(second));
        await(std::move(other));
        // Two requests for s1 give 14 reads and not 28, while s2 gets its own pass of 7.
        QCOMPARE(f.reads.filter("@s1").size(), 14);
        QCOMPARE(f.reads.filter("@s2").size(), 7);
    }

    void failingStepIsSkipped()
    {
        Fixture f;
        f.failing = QStringLiteral("fournisseurs");
        // Qt Test also fails the test if this message does not arrive, so the line checks the log
        // as well as silencing it.
        QTest::ignoreMessage(QtDebugMsg, "Préchargement « fournisseurs » ignoré : refusé");
        await(f.warmer().prechauffer("s1", "OWNER"));
        QCOMPARE(f.reads.size(), 14);
        // All 14 steps were tried but one threw, so the marker says 13.
        QCOMPARE(f.marker("s1"), std::optional<int>(13));
    }

    void offlineMeansNoMarker()
    {
        Fixture f;
        // The third step cuts the connection itself, so the loss falls in the middle of a pass and
        // the eleven remaining steps must not run.
        f.goOfflineAfter = 3;
        await(f.warmer().prechauffer("s1", "OWNER"));
        QCOMPARE(f.reads.size(), 3);
        QCOMPARE(f.marker("s1"), std::nullopt);
        await(f.warmer().prechauffer("s2", "OWNER")); // still offline: nothing
        QCOMPARE(f.reads.size(), 3);
        QCOMPARE(f.marker("s2"), std::nullopt);
    }
};

QUARNET_GUILESS_TEST(TestCacheWarmer)

} // namespace tst_cache_warmer

#include "tst_cache_warmer.moc"
