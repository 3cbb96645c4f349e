/*
 * Tests how till sessions are opened, closed, sent and merged, with a temporary database on one
 * side and a scripted server on the other. Opening and closing write a local session and queue an
 * operation; flushPending() sends the queue, while the fetch calls bring server sessions into the
 * local rows. Tests that need operations to stay queued start offline, and several replace a route
 * between two calls to play a server whose state has changed. The rules checked most are one open
 * till per shop, one send per operation, and no local change lost to an older server answer.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "features/sales/data/cash_session_providers.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_cash_session_repository {

namespace {

// POST here opens a till and GET lists the history; the other routes are built by adding to it.
const QString base = "/api/shops/shop-1/cash-sessions";

// A session as the server returns it. The client id is what matches it to a local row, while the
// server's own id travels as "id". A closed one also has its closing time, counted cash and note.
QJsonObject serverSession(const QString& clientId, const QString& serverId, bool closed = false)
{
    QJsonObject s { { "clientSessionId", clientId }, { "shopId", "shop-1" }, { "id", serverId },
        { "openingFloat", 5000 }, { "currency", "XAF" }, { "openedAt", "2026-03-02T07:00:00Z" },
        { "openedByEmail", "awa@example.com" } };
    if (closed) {
        s.insert("closedAt", "2026-03-02T19:00:00Z");
        s.insert("countedCash", 24000);
        s.insert("closingNote", "Avance à Paul");
    }
    return s;
}

// The database is declared first, so it is built before the container and destroyed after it.
struct Fixture
{
    explicit Fixture(bool online = true) : t(online)
    {
        t.signIn();
        connaitreLesBoutiques(db.open(), { "shop-1", "shop-2" });
    }
    CashSessionRepository& repo() { return t.container.read(cashSessionRepositoryProvider); }
    // Reads the queue again at each call. A list kept from an earlier call stays as it was, which
    // lets a test compare it with what was sent later.
    QList<PendingOperation> unsent() { return await(t.container.read(syncQueueServiceProvider).pendingOperations()); }

    TemporaryDatabase db;
    TestContainer t;
};

} // namespace

class TestCashSessionRepository : public QObject
{
    Q_OBJECT
private slots:
    void openAndCloseOfflineThenOneSendEachWhenScreenAndCoordinatorFlushTogether()
    {
        Fixture f(false);
        // Done before the coordinator is read from the container, so that its periodic run has the
        // tills to take care of.
        enregistrerSynchronisationDeCaisse(f.t.container);
        const CashSession opened = await(f.repo().openSession("XAF", "shop-1", 5000));
        // A note made only of spaces counts as no note: it is absent from the session and, further
        // down, from the queued payload too.
        const CashSession closed = await(f.repo().closeSession(opened.clientSessionId, "   ", "shop-1", 24000));
        QVERIFY(!closed.isOpen());
        QVERIFY(!closed.closingNote);
        QCOMPARE(*closed.countedCash, 24000.0);
        const QList<PendingOperation> queued = f.unsent();
        QCOMPARE(queued.size(), 2);
        // The opening must stay ahead of its close in the queue, since the close refers to the
        // same session.
        QCOMPARE(queued[0].operationType, "CASH_SESSION_OPENED");
        QCOMPARE(queued[0].payload.value("openingFloat").toDouble(), 5000.0);
        // The time is queued in UTC, as the final Z shows.
        QVERIFY(queued[0].payload.value("openedAt").toString().endsWith("Z"));
        QCOMPARE(queued[1].operationType, "CASH_SESSION_CLOSED");
        QVERIFY(!queued[1].payload.contains("closingNote"));

        // Nothing leaves while offline.
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.requestCount(), 0);

        // The delayed answers keep a request in flight long enough for the two flushes to overlap.
        // With instant answers the first could be done before the second looked at the queue.
        f.t.server.on("POST", base, FakeResponse::json(QJsonObject {}).delayed(100));
        f.t.server.on("POST", base + "/close", FakeResponse::json(QJsonObject {}).delayed(100));
        f.t.server.on("GET", base + "/current", FakeResponse::empty());
        f.t.connectivity.setOnline(true);
        // Both flushes are created before either is awaited; awaiting this one first would remove
        // the overlap the test is about.
        auto coordinator = f.t.container.read(connectivitySyncCoordinatorProvider).periodicSync();
        auto screen = f.repo().flushPending();
        await(std::move(screen));
        await(std::move(coordinator));
        // A third flush, once both are over, must find nothing left to send: the counts below stay
        // at 1.
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.count("POST", base), 1);
        QCOMPARE(f.t.server.count("POST", base + "/close"), 1);
        // Posted whole: the payload as recorded, without the author the queue keeps beside it.
        const QJsonObject opening = f.t.server.requestsTo("POST", base)[0].json().toObject();
        QCOMPARE(opening, queued[0].payload);
        QVERIFY(!opening.keys().join(',').contains("recordedBy"));
        QCOMPARE(queued[0].recordedBy, QString("user-1"));
        QVERIFY(f.unsent().isEmpty());
    }

    // The limit is one open till per shop: shop-2 may open while shop-1 is open, but a second
    // opening in shop-1 fails. An opening float of 0 is accepted. Closing fails for an unknown
    // session and for one that is already closed.
    void openRules()
    {
        Fixture f;
        await(f.repo().openSession("XAF", "shop-1", 0));
        await(f.repo().openSession("XAF", "shop-2", 0));
        QCOMPARE(messageOf(failureOf(f.repo().openSession("XAF", "shop-1", 10))),
            "Une caisse est déjà ouverte sur cet appareil.");
        QCOMPARE(messageOf(failureOf(f.repo().closeSession("inconnue", std::nullopt, "shop-1", 0))),
            "Cette caisse est introuvable sur cet appareil.");
        const CashSession open = *await(f.repo().localOpenSession("shop-1"));
        // The spaces around the note are removed before it is stored.
        await(f.repo().closeSession(open.clientSessionId, " Avance ", "shop-1", 100));
        QCOMPARE(*await(f.repo().localSession(open.clientSessionId))->closingNote, "Avance");
        QCOMPARE(messageOf(failureOf(f.repo().closeSession(open.clientSessionId, std::nullopt, "shop-1", 0))),
            "Cette caisse est déjà clôturée.");
    }

    // The counter's banner and the till screen open the till at the same moment: one opening is queued.
    void twoOpeningsAtOnceQueueOne()
    {
        Fixture f(false);
        auto fromTheBanner = f.repo().openSession("XAF", "shop-1", 5000);
        auto fromTheTillScreen = f.repo().openSession("XAF", "shop-1", 7000);
        const std::exception_ptr first = failureOf(std::move(fromTheBanner));
        const std::exception_ptr second = failureOf(std::move(fromTheTillScreen));
        // Exactly one of the two must fail, and either may be the one: a null pointer means
        // success, so the two values have to differ. Starting offline keeps the winning opening in
        // the queue, where it can be counted.
        QVERIFY(bool(first) != bool(second));
        QCOMPARE(messageOf(first ? first : second), "Une caisse est déjà ouverte sur cet appareil.");
        QCOMPARE(f.unsent().size(), 1);
        QCOMPARE(f.unsent()[0].operationType, "CASH_SESSION_OPENED");
        QCOMPARE(await(f.repo().localSessions("shop-1")).size(), 1);
    }

    // This device has no till of its own, so the one the server reports is stored locally under
    // its own client id and counts as the open till of shop-1.
    void tillOpenedElsewhereBecomesTheLocalOpenTill()
    {
        Fixture f;
        f.t.server.on("GET", base + "/current", FakeResponse::json(serverSession("autre-appareil", "srv-9")));
        const std::optional<CashSession> current = await(f.repo().fetchCurrent("shop-1", false));
        QVERIFY(current);
        QCOMPARE(f.t.server.requestsTo("GET", base + "/current")[0].query.toString(), "report=false");
        const CashSession local = *await(f.repo().localOpenSession("shop-1"));
        QCOMPARE(local.clientSessionId, "autre-appareil");
        QCOMPARE(*local.id, "srv-9");
        QCOMPARE(local.openingFloat, 5000.0);
        // The answer carried no expected cash, so the field stays empty instead of being filled
        // from the 5000 float.
        QVERIFY(!local.expectedCash);
    }

    void mergeRules()
    {
        Fixture f(false);
        const CashSession opened = await(f.repo().openSession("XAF", "shop-1", 5000));
        // Back online so that fetchCurrent() can ask the server. The test calls no flush, so the
        // opening made offline is still waiting.
        f.t.connectivity.setOnline(true);

        // The server knows no till while the opening is still queued: the local till stays open.
        f.t.server.on("GET", base + "/current", FakeResponse::empty());
        QVERIFY(!await(f.repo().fetchCurrent("shop-1")));
        QVERIFY(await(f.repo().localOpenSession("shop-1")));

        // Closed here, close still queued, the server reports it open: the local close wins.
        await(f.repo().closeSession(opened.clientSessionId, std::nullopt, "shop-1", 4000));
        f.t.server.on("GET", base + "/current", FakeResponse::json(serverSession(opened.clientSessionId, "srv-1")));
        await(f.repo().fetchCurrent("shop-1"));
        CashSession local = *await(f.repo().localSession(opened.clientSessionId));
        // The merge goes field by field: the row learns the server id srv-1, yet keeps its own
        // closing and the 4000 counted.
        QCOMPARE(*local.id, "srv-1");
        QVERIFY(!local.isOpen());
        QCOMPARE(*local.countedCash, 4000.0);
    }

    void closeMadeElsewhereIsLearnt()
    {
        Fixture f;
        f.t.server.on("GET", base + "/current", FakeResponse::json(serverSession("c-1", "srv-1")));
        // The server does report an open till, but reconciling starts from the tills open locally.
        // With none, it stores nothing.
        await(f.repo().reconcileOpenSessions());
        QVERIFY(!await(f.repo().localOpenSession("shop-1"))); // nothing open locally yet: nothing asked
        // Stores c-1 together with its server id, which the second reconciliation needs to ask
        // about this very session.
        await(f.repo().fetchCurrent("shop-1"));
        QVERIFY(await(f.repo().localOpenSession("shop-1")));

        // The server no longer has a current till, which alone does not say how c-1 ended. The
        // closing details come from the session's own route, reached through srv-1.
        f.t.server.on("GET", base + "/current", FakeResponse::empty());
        f.t.server.on("GET", base + "/srv-1", FakeResponse::json(serverSession("c-1", "srv-1", true)));
        await(f.repo().reconcileOpenSessions());
        const CashSession local = *await(f.repo().localSession("c-1"));
        QVERIFY(!local.isOpen());
        QCOMPARE(*local.countedCash, 24000.0);
        QCOMPARE(*local.closingNote, "Avance à Paul");
    }

    void historyPageMergesEverySession()
    {
        Fixture f;
        QJsonArray page;
        // Ten sessions, as many as the size=10 asked for below. Only the first is open, in keeping
        // with one open till per shop.
        for (int i = 0; i < 10; ++i)
            page.append(serverSession(QString("c-%1").arg(i), QString("srv-%1").arg(i), i > 0));
        f.t.server.on("GET", base, FakeResponse::json(page));
        const QList<CashSession> sessions
            = await(f.repo().fetchSessions("shop-1", 2, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QCOMPARE(sessions.size(), 10);
        // The whole query is compared as text, so the order of the parameters and the ISO form of
        // the dates are checked too.
        QCOMPARE(
            f.t.server.requestsTo("GET", base)[0].query.toString(), "page=2&size=10&from=2026-03-01&to=2026-03-31");
        QCOMPARE(await(f.repo().localSessions("shop-1")).size(), 10);
        // A page the server garbled is its fault, not the network's (the screens read a StateError as offline),
        // and changes no row.
        f.t.server.on("GET", base, FakeResponse::json(QJsonArray { page[0], 7 }));
        // The first entry is a valid session and the second a bare number: one bad entry refuses
        // the whole page, and the ten rows stored before are still there.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, await(f.repo().fetchSessions("shop-1")));
        QCOMPARE(await(f.repo().localSessions("shop-1")).size(), 10);
        // Offline, both calls fail with a message of their own. An empty result from
        // fetchCurrent() means that the server knows no open till, so it cannot also stand for a
        // missing network.
        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(f.repo().fetchSessions("shop-1"))),
            "Hors ligne : impossible de charger l'historique des caisses.");
        QCOMPARE(messageOf(failureOf(f.repo().fetchCurrent("shop-1"))),
            "Hors ligne : impossible de lire le rapport de caisse.");
    }
};

QUARNET_GUILESS_TEST(TestCashSessionRepository)

} // namespace tst_cash_session_repository

#include "tst_cash_session_repository.moc"
