/*
 * Checks when ConnectivitySyncCoordinator starts a synchronisation pass, in which order the steps
 * run and when the sync tick changes. Fixture replaces the steps with fakes that log their start
 * and end; SendingRig keeps the real sales step and looks at what the fake server received. Time
 * is mostly moved by hand on the test clock, while the QTRY macros let the event loop catch up.
 * Tests build the coordinator before the event it has to react to.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace tst_connectivity_sync_coordinator {

namespace {

// Starts offline, so a test chooses the moment the connection appears. The database is declared
// first and therefore outlives the container that uses it.
struct Fixture
{
    TemporaryDatabase database;
    TestContainer t { false };
    QStringList calls;
    int ticks = 0;
    QObject listener;
    int holdSalesMs = 0; // on the fake clock: keeps a pass running until the test moves time

    Fixture()
    {
        t.signIn();
        connaitreLesBoutiques(database.open(), { "s1" });
        SyncSteps& steps = t.container.read(syncStepsProvider);
        // Covers the three groups of labels, so that no real step is left to run in a pass.
        const QStringList all = SyncSteps::creationLabels() + SyncSteps::parallelLabels()
            + QStringList { SyncSteps::reconciliationLabel() };
        for (const QString& label : all) {
            steps.add(label, [this, label](ProviderContainer&) -> QCoro::Task<> {
                calls << QStringLiteral("début ") + label;
                if (label == QStringLiteral("vente") && holdSalesMs > 0)
                    co_await t.clock.sleep(holdSalesMs);
                else
                    co_await Clock::system().sleep(5);
                calls << QStringLiteral("fin ") + label;
            });
        }
        t.container.listen<int>(syncTickProvider, &listener, [this](int, int) { ++ticks; });
    }
    ConnectivitySyncCoordinator& coordinator() { return t.container.read(connectivitySyncCoordinatorProvider); }
    // Each pass starts the sales step once, so counting its starts counts the passes, including
    // one still running.
    int passes() const { return calls.count(QStringLiteral("début vente")); }
    // The fake sales step sends nothing, so the queued operation stays due from one pass to the
    // next.
    void enqueueSale()
    {
        await(t.container.read(syncQueueServiceProvider).enqueue("SALE_CREATED", QJsonObject {}, "s1"));
    }
    // On a timeout the macro marks the test as failed but returns from this helper only, so the
    // calling test goes on.
    void waitIdle() { QTRY_VERIFY(!coordinator().isRunning()); }
};

// The coordinator with the sales' real sending step, over a database file and the fake server.
struct SendingRig
{
    // local is initialised from db.open(), so db must stay declared above it: members are built in
    // declaration order.
    SendingRig() : local(db.open())
    {
        t.signIn();
        connaitreLesBoutiques(local, { "shop-1" });
        enregistrerEnvoiDesVentes(t.container);
    }
    ConnectivitySyncCoordinator& coordinator() { return t.container.read(connectivitySyncCoordinatorProvider); }
    // A cash sale of one product, as the sales repository queues it.
    PendingOperation sale(const QString& id, const QString& productId, const QDateTime& createdAt)
    {
        // The operation's id is also sent as clientSaleId, which lets salesReceived() tell which
        // sales reached the server.
        const QJsonObject line { { "productId", productId }, { "quantity", 1 } };
        return operationEnFile(id, "SALE_CREATED", createdAt,
            { { "clientSaleId", id }, { "items", QJsonArray { line } },
                { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 500 } } } } });
    }
    // Lists the ids in request order and includes attempts the server refused, so its size is a
    // number of attempts, not of accepted sales.
    QStringList salesReceived() const
    {
        QStringList ids;
        for (const RecordedRequest& request : t.server.requestsTo("POST", salesPath))
            ids.append(request.json().toObject().value("clientSaleId").toString());
        return ids;
    }

    // The shop in this path must be the one registered in the constructor.
    static inline const QString salesPath = QStringLiteral("/api/shops/shop-1/sales");
    TemporaryDatabase db;
    TestContainer t;
    LocalDatabase& local;
};

} // namespace

class TestConnectivitySyncCoordinator : public QObject
{
    Q_OBJECT
private slots:
    void firstOnlineRunsOnePassInOrder()
    {
        Fixture f;
        // The returned reference is not needed; the call makes sure the coordinator exists before
        // the connection changes.
        f.coordinator();
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.ticks, 1);
        QCOMPARE(f.passes(), 1);
        // Creations one after the other, then the eleven started together, then the till reconciliation alone.
        QCOMPARE(f.calls.mid(0, 4),
            (QStringList { "début produit", "fin produit", "début fiche client", "fin fiche client" }));
        QStringList started;
        // Two creations fill entries 0 to 3, so 4 to 14 must be the eleven starts. If these steps
        // ran one after the other, entry 5 would already be an end.
        for (int i = 4; i < 15; ++i)
            started << f.calls[i];
        QStringList expected;
        for (const QString& label : SyncSteps::parallelLabels())
            expected << QStringLiteral("début ") + label;
        QCOMPARE(started, expected);
        QCOMPARE(
            f.calls.mid(f.calls.size() - 2), (QStringList { "début caisse (état réel)", "fin caisse (état réel)" }));
    }

    void repeatedOnlineReportsOnlyBumpTheTick()
    {
        Fixture f;
        f.coordinator();
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.ticks, 1);
        // Online was already known, so this report moves the tick but starts no pass. Going
        // offline and back, further down, does start one.
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.ticks, 2);
        QCOMPARE(f.passes(), 1);
        f.t.connectivity.setOnline(false);
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.ticks, 3);
        QCOMPARE(f.passes(), 2);
    }

    void timerRunsAPassOnlyWhenOnlineWithDueOperations()
    {
        Fixture f;
        f.coordinator();
        f.enqueueSale();
        f.t.clock.advance(ConnectivitySyncCoordinator::periodMs); // offline: nothing
        // Gives an unwanted pass the time to show itself; checking at once would succeed even if
        // one were about to start.
        QTest::qWait(20);
        QCOMPARE(f.passes(), 0);
        f.t.connectivity.setKinds({ QStringLiteral("ethernet") }); // online without the "online" pass
        QTRY_COMPARE(f.ticks, 1);
        f.waitIdle();
        // Compared with the count at this point, so the check on the timer does not depend on
        // whether the switch to ethernet ran a pass.
        const int after = f.passes();
        f.t.clock.advance(ConnectivitySyncCoordinator::periodMs);
        QTRY_COMPARE(f.ticks, 2); // the sale is still due (nothing really sent it)
        QCOMPARE(f.passes(), after + 1);
    }

    void nothingDueMeansNoPassAndNoTick()
    {
        Fixture f;
        f.coordinator();
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.ticks, 1);
        f.waitIdle();
        // The queue is empty, so a full period while online changes neither count.
        f.t.clock.advance(ConnectivitySyncCoordinator::periodMs);
        QTest::qWait(30);
        QCOMPARE(f.ticks, 1);
        QCOMPARE(f.passes(), 1);
    }

    void tickDuringAPassIsDroppedButBumps()
    {
        Fixture f;
        // Longer than the 30 second period, so the timer fires while the sales step is still
        // holding the first pass.
        f.holdSalesMs = 45'000;
        // Something must be due, or the timer would have no reason to act and the test would prove
        // nothing.
        f.enqueueSale();
        f.coordinator();
        f.t.connectivity.setOnline(true);
        // The step logs its start just before it goes to sleep, so once this entry is there the 45
        // seconds are counted from the current time.
        QTRY_VERIFY(f.calls.contains("début vente"));
        f.t.clock.advance(ConnectivitySyncCoordinator::periodMs);
        QTRY_COMPARE(f.ticks, 1); // the tick's own bump, while the first pass still runs
        QVERIFY(f.coordinator().isRunning());
        // 30 + 15 = 45 seconds, the moment the held step wakes up and its pass can finish.
        f.t.clock.advance(15'000);
        QTRY_COMPARE(f.ticks, 2); // the first pass ended
        QCOMPARE(f.passes(), 1);
    }

    void failingStepIsLoggedAndOthersRun()
    {
        Fixture f;
        // Takes the place of the fake step the fixture registered under the same label.
        f.t.container.read(syncStepsProvider).add("stock", [](ProviderContainer&) -> QCoro::Task<> {
            throw StateError(QStringLiteral("table illisible"));
            // Never reached, but it makes the lambda a coroutine. The error then travels through
            // the task instead of being thrown by the call itself.
            co_return;
        });
        QTest::ignoreMessage(
            QtDebugMsg, "ConnectivitySyncCoordinator : échec de synchronisation (stock) : table illisible");
        f.coordinator();
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.ticks, 1);
        QVERIFY(f.calls.contains("fin pointage mobile money"));
        QVERIFY(f.calls.contains("fin caisse (état réel)"));
        // Labels are checked on registration, so a misspelt one fails at once instead of adding a
        // step that no pass runs.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, f.t.container.read(syncStepsProvider).add("inconnue", {}));
    }

    // The oldest operation still waits out its back-off; a later one was never tried. The tick finds the later
    // one due, and its pass sends it.
    void aTickSendsWhatIsDueBehindAnOperationStillWaiting()
    {
        SendingRig r;
        r.t.server.on("POST", r.salesPath, FakeResponse::json(QJsonObject { { "id", "srv" } }, 201));
        const QDateTime now = r.t.clock.now();
        // Refused 3 times, the last a minute ago: it waits 120 s.
        ecrireEnFile(r.local,
            refusee(r.sale("waiting", "p1", now.addSecs(-3600)), SortDeLOperation::conflitDEtat, "Refusé", 3,
                now.addSecs(-60)));
        ecrireEnFile(r.local, r.sale("due", "p2", now.addSecs(-600)));
        r.coordinator();
        // The tick comes 30 seconds later, 90 seconds after the last refusal. That is short of the
        // 120 seconds, so "waiting" stays in the queue and the exact comparison below would expose
        // it if it were sent.
        r.t.clock.advance(ConnectivitySyncCoordinator::periodMs);
        QTRY_COMPARE(r.salesReceived(), QStringList { "due" });
    }

    // The server was out of reach at a tick, and the refusal came a moment after it. Once the server is back,
    // the tick 30 seconds after that pass ended sends the operation, not the one after it.
    void theTickAfterAFailedPassRetriesWhatItCouldNotSend()
    {
        SendingRig r;
        bool reachable = false;
        r.t.server.on("POST", r.salesPath, [&r, &reachable](const RecordedRequest&) {
            if (reachable)
                return FakeResponse::json(QJsonObject { { "id", "srv" } }, 201);
            // Puts the refusal 250 ms after the tick. A next tick counted from the previous one
            // would come less than a full period after the refusal.
            r.t.clock.setNow(r.t.clock.now().addMSecs(250));
            return FakeResponse::json(QJsonObject { { "message", "Maintenance" } }, 503);
        });
        ecrireEnFile(r.local, r.sale("sale", "p1", r.t.clock.now()));
        r.coordinator();
        r.t.clock.advance(ConnectivitySyncCoordinator::periodMs);
        QTRY_COMPARE(r.salesReceived().size(), 1);
        // The request reaches the server before the outcome is stored, so the queue is read only
        // once the pass has ended.
        QTRY_VERIFY(!r.coordinator().isRunning());
        const QList<PendingOperation> failed = await(r.t.container.read(syncQueueServiceProvider).pendingOperations());
        QCOMPARE(failed.size(), 1);
        // A 503 leaves the operation in the queue, classed as a passing failure, which is what
        // allows the retry below.
        QCOMPARE(failed.first().failureClass, SortDeLOperation::transitoire);

        reachable = true;
        // Exactly one period from the time of the refusal; a second attempt must come without any
        // further advance.
        r.t.clock.advance(ConnectivitySyncCoordinator::periodMs);
        QTRY_COMPARE(r.salesReceived().size(), 2);
        // Polls again because the server counts the request before the answer has removed the
        // operation from the queue.
        QTRY_VERIFY(await(r.t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());
    }

    void disposedCoordinatorIgnoresEverything()
    {
        Fixture f;
        f.enqueueSale();
        // Disposed before any trigger. A due sale, a connection and two timer periods then follow,
        // each of which could otherwise lead to a pass or a tick.
        f.coordinator().dispose();
        f.t.connectivity.setOnline(true);
        f.t.clock.advance(ConnectivitySyncCoordinator::periodMs * 2);
        QTest::qWait(30);
        QCOMPARE(f.passes(), 0);
        QCOMPARE(f.ticks, 0);
    }
};

QUARNET_GUILESS_TEST(TestConnectivitySyncCoordinator)

} // namespace tst_connectivity_sync_coordinator

#include "tst_connectivity_sync_coordinator.moc"
