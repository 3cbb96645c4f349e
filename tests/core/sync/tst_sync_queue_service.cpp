/*
 * Exercises the offline send queue end to end: operations are written to a temporary database,
 * passes post them to a fake HTTP server, and the tests read back the stored rows and the requests
 * received. `QueueRig` ties these together around a fake clock, so back-off waits and ages are
 * reached by advancing time, not by sleeping. A sender that returns marks its operation as sent,
 * and one that throws has its failure sorted and stored on the row. The record keys declared in
 * `initTestCase` decide which operations hold others back, so they must be in place before a test
 * uses those types.
 */
#include "client_du_faux_serveur.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/network_failure.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "fake_clock.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace tst_sync_queue_service {

namespace {

// The made-up types of these tests name their records by a field of their payload.
QStringList clesDesChamps(const QJsonObject& payload, const QString& prefixe, const QStringList& champs)
{
    // A field that is absent, not a string or empty adds no key, so an operation lacking it names
    // no record and is ordered behind nothing through that field. With the prefix P and the
    // payload {"productId": "p1"}, the result is the single key "Pp1".
    QStringList cles;
    for (const QString& champ : champs) {
        const QJsonValue value = payload.value(champ);
        if (value.isString() && !value.toString().isEmpty())
            cles.append(prefixe + value.toString());
    }
    return cles;
}

// Collects one key for each line of the list, so a sale with the items p1 and p2 is tied to both
// products. A missing list reads as an empty array and gives no key. A product that stands on two
// lines gives its key twice, as nothing here removes duplicates.
QStringList clesDesLignes(
    const QJsonObject& payload, const QString& liste, const QString& champ, const QString& prefixe)
{
    QStringList cles;
    for (const QJsonValue& ligne : payload.value(liste).toArray())
        cles += clesDesChamps(ligne.toObject(), prefixe, { champ });
    return cles;
}

} // namespace

namespace {

// Several tests declare a local `PendingOperation` under the name of one of these constants
// (`sale`, `made`). From there to the end of that scope the name means the operation, not the type
// string.
const QString sale = "SALE_CREATED";
const QString expense = "EXPENSE_RECORDED";
// Test types that act on a product's stock (a count, a sale of its "items"), declared for this process.
const QString count = "TEST_COUNT";
const QString sold = "TEST_SALE";
// A test type of staff work: sent only under the sign-in of the user who recorded it.
const QString clockIn = "TEST_CLOCK_IN";
// A test type that creates the product it names, as a product made offline.
const QString created = "TEST_PRODUCT_CREATED";
// The same, declared as a creation (with its refusal), as the catalogue declares a product made offline.
const QString made = "TEST_PRODUCT_MADE";

// A queue over a fresh file, a fake clock and the fake server, with a sender that posts the payload
// and "queuedSeconds" to the shop's sales path.
struct QueueRig : ClientDuFauxServeur
{
    // The declaration order matters: `queue` is built from `db` and `clock`, and members are
    // initialised in the order they are declared. This queue is given no session, unlike the
    // `scoped` queues that some tests build to check what the signed-in user may send.
    TemporaryDatabase db;
    FakeClock clock;
    SyncQueueService queue { db.helper(), clock };

    // The returned lambda holds `this`, so the rig must outlive any pass that uses it. The
    // operation is taken by value, which gives the coroutine its own copy across the suspension.
    SyncQueueService::Sender sender()
    {
        return [this](PendingOperation operation) -> QCoro::Task<> {
            QJsonObject body = operation.payload;
            // Worked out when the request goes out, not when the sale is recorded, so a retry
            // carries the age the sale has by then. It goes into a copy of the payload, and the
            // stored row does not gain the field.
            body.insert("queuedSeconds", operation.queuedSeconds(clock));
            const QString path = "/api/shops/" + operation.shopId + "/sales";
            const QJsonValue json = body;
            auto posting = api.post(path, json);
            // A failed post leaves this coroutine as an exception, which is how the queue learns
            // of it. Reaching the end is what counts as sent.
            co_await std::move(posting);
        };
    }
    // Sends sales alone unless told otherwise. A test that queues another type must name it here,
    // or the pass leaves that operation where it is.
    void flush(QStringList types = { sale }) { await(queue.flushPending(types, sender())); }
    // The payload has the shape of a sale whatever the type. `n` becomes the clientSaleId "v1",
    // "v2" and so on, which lets a test tell from the request bodies which operation arrived and
    // in what order.
    PendingOperation enqueue(const QString& shop = "s1", const QString& type = sale, int n = 1)
    {
        const QString clientSaleId = "v" + QString::number(n);
        return await(queue.enqueue(type, { { "clientSaleId", clientSaleId }, { "total", 1500 } }, shop));
    }
    // Reads the table directly instead of asking the queue, so rows that its lists leave out, such
    // as those sent or given up, can still be inspected.
    PendingOperation stored(const QString& id)
    {
        const SqlRows rows = await(db.open().rawQuery("SELECT * FROM pending_operations WHERE id = ?", { id }));
        return PendingOperation::fromRow(rows.value(0));
    }
    // Two counts for the same product share a record key and so must go out in the order they were
    // recorded. Counts for different products are independent of each other.
    PendingOperation enqueueCount(const QString& productId, double counted)
    {
        return await(queue.enqueue(count, { { "productId", productId }, { "counted", counted } }, "s1"));
    }
    // Keeps the order in which the queue would send them, so comparing with a list checks the
    // order as well as the selection.
    QStringList dueIds() { return valeursDe(await(queue.operationsDueForRetry()), &PendingOperation::id); }
    // Whether `id`, and it alone, comes due after exactly `waitMs` of the clock, not a millisecond before; the
    // coordinator's tick, which reads no payload, finds it due at the same moment.
    bool dueAfterExactly(qint64 waitMs, const QString& id)
    {
        // On success the clock has moved by `waitMs` in total and the operation is left due, so
        // the caller can flush straight away. With 30'000, nothing may be due at 29'999 ms and the
        // operation must be due one millisecond later. If something comes due early, the clock
        // stays one millisecond short.
        clock.advance(waitMs - 1);
        if (!dueIds().isEmpty() || await(queue.anyDueForRetry()))
            return false;
        clock.advance(1);
        return dueIds() == QStringList { id } && await(queue.anyDueForRetry());
    }
};

QStringList idsOf(const QList<PendingOperation>& operations)
{
    return valeursDe(operations, &PendingOperation::id);
}

} // namespace

// Qt Test runs `initTestCase` once before the other slots, and feeds a slot from the one of the
// same name ending in `_data`. Each test builds its own rig, so rows, clock and server start
// afresh. The declared rules and the static members of `SyncQueueService` are shared by the whole
// process, so a test that registers something there must undo it.
class TestSyncQueueService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A rule turns an operation into the keys of the records it touches. Two operations that
        // share a key are kept in order, which is what makes a sale of p1 wait behind a count of
        // p1 although their types differ.
        ReglesDesOperations::instance().declarer(count, { [](const PendingOperation& operation) {
            return clesDesChamps(operation.payload, Enregistrement::produit, { "productId" });
        } });
        ReglesDesOperations::instance().declarer(sold, { [](const PendingOperation& operation) {
            return clesDesLignes(operation.payload, "items", "productId", Enregistrement::produit);
        } });
        ReglesDesOperations::instance().declarer(created, { [](const PendingOperation& operation) {
            return clesDesChamps(operation.payload, Enregistrement::produit, { "id" });
        } });
        // Keyed by the product's own "id", where counts and sales use "productId". All of them
        // share one prefix, so a later count of p1 meets the creation of p1 on the same key. The
        // pending message is the part that sets a creation apart: it goes on holding its
        // dependants even once the queue has given it up.
        ReglesDesOperations::instance().declarer(made,
            { .enregistrements =
                    [](const PendingOperation& operation) {
                        return clesDesChamps(operation.payload, Enregistrement::produit, { "id" });
                    },
                .creationPendingMessage = "Le produit n'est pas encore arrivé." });
        // Names no records, so the rule sets no order for this type. It adds the tie to the user
        // who recorded the work.
        ReglesDesOperations::instance().declarer(clockIn, { .travailDuPersonnel = true });
    }

    void enqueueStoresANewOperation()
    {
        QueueRig rig;
        const PendingOperation made = rig.enqueue();
        // A malformed string parses to a null UUID, so this checks the form of the id before the
        // next line checks that it is of the random version.
        QVERIFY(!QUuid::fromString(made.id).isNull());
        QCOMPARE(QUuid::fromString(made.id).version(), QUuid::Random);
        // Read back from the table, so the checks below cover what was stored and not just the
        // object that enqueue returned.
        const PendingOperation row = rig.stored(made.id);
        QCOMPARE(row.operationType, sale);
        QCOMPARE(row.shopId, "s1");
        QCOMPARE(row.payload, made.payload);
        QCOMPARE(row.createdAt, rig.clock.now());
        QCOMPARE(row.attemptCount, 0);
        QVERIFY(!row.syncedAt && !row.lastError && !row.lastAttemptAt && !row.failureClass);
        // Compares the raw text, because a change of format that the reader also understood would
        // pass unseen in the comparison of `createdAt` above. The stored form has milliseconds and
        // no zone suffix.
        QCOMPARE(
            await(rig.db.open().rawQuery("SELECT created_at FROM pending_operations")).value(0).value("created_at"),
            "2026-03-02T09:00:00.000");
    }

    void enqueueJoinsTheCallersTransaction()
    {
        QueueRig rig;
        LocalDatabase& local = rig.db.open();
        const QString insertCart = "INSERT INTO held_carts (id, shop_id, lines_json, held_at) VALUES ('h1', 's1', "
                                   "'[]', '2026-03-02T09:00:00.000')";
        // This overload of enqueue takes the caller's executor, so the operation is written in the
        // same transaction as the cart. The throw must undo both: a cart without its operation, or
        // the reverse, would leave the device and the server out of step.
        auto undone = local.transaction([&rig, insertCart](SqlExecutor& sql) {
            sql.execute(insertCart);
            rig.queue.enqueue(sql, sale, { { "total", 1 } }, "s1");
            throw StateError("Le panier est vide.");
        });
        QCOMPARE(messageOf(failureOf(std::move(undone))), "Le panier est vide.");
        QCOMPARE(await(rig.queue.pendingOperations()).size(), 0);

        // Uses the same cart id as the transaction that was undone. The single row found at the
        // end shows that the first insert left nothing behind.
        auto kept = local.transaction([&rig, insertCart](SqlExecutor& sql) {
            sql.execute(insertCart);
            return rig.queue.enqueue(sql, sale, { { "total", 1 } }, "s1");
        });
        const PendingOperation operation = await(std::move(kept));
        QCOMPARE(idsOf(await(rig.queue.pendingOperations())), QStringList { operation.id });
        QCOMPARE(await(local.rawQuery("SELECT id FROM held_carts")).size(), 1);
    }

    void transientFailureIsRetriedUncounted()
    {
        QueueRig rig;
        // A 503 says nothing about the operation itself, so the failure is stored but not counted.
        // With the count held at 0 the wait stays at 30 seconds instead of growing.
        rig.server.on(
            "POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject { { "message", "Maintenance" } }, 503));
        const PendingOperation operation = rig.enqueue();
        // `dueAfterExactly` at the end of a round moves the clock to the moment the operation
        // comes due, and that is what lets the next flush send it. The passes therefore run at
        // 09:00:00, 09:00:30 and 09:01:00.
        for (int pass = 1; pass <= 3; ++pass) {
            rig.flush();
            const PendingOperation row = rig.stored(operation.id);
            QCOMPARE(row.attemptCount, 0);
            QCOMPARE(row.failureClass, SortDeLOperation::transitoire);
            QCOMPARE(row.lastError, QString("serveur: Maintenance"));
            QCOMPARE(row.lastAttemptAt, rig.clock.now());
            QVERIFY(!row.syncedAt);
            QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), pass);
            QVERIFY(rig.dueAfterExactly(30'000, operation.id));
        }
    }

    // The coordinator's tick asks whether a pass would send anything now, reading a row's payload only once the
    // row is due: it answers as the pass's own selection does, whatever stands before the operation that is due.
    void aTickFindsWhatAPassWouldSend_data()
    {
        // `first` names what stands at the head of the queue, `dueBehind` says whether a sendable
        // operation follows it, and `due` is the answer expected of the tick.
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("dueBehind");
        QTest::addColumn<bool>("due");
        QTest::newRow("nothing queued") << QString() << false << false;
        QTest::newRow("never tried") << "never tried" << false << true;
        // Each obstacle is tried twice. Alone it must not make the tick answer yes, and with a due
        // operation behind it, it must not make the tick stop looking.
        for (const char* first :
            { "waiting out its back-off", "unreadable", "given up", "another user's staff work", "another shop's" }) {
            QTest::addRow("%s, alone", first) << first << false << false;
            QTest::addRow("%s, a due one behind it", first) << first << true << true;
        }
    }
    void aTickFindsWhatAPassWouldSend()
    {
        QFETCH(QString, first);
        QFETCH(bool, dueBehind);
        QFETCH(bool, due);
        QueueRig rig;
        // The session is what lets this queue leave out the work of other users and other shops.
        // The rig's own queue has none and could not show those two cases.
        SyncQueueService scoped { rig.db.helper(), rig.clock, &rig.session };
        LocalDatabase& local = rig.db.open();
        connaitreLesBoutiques(local, { "s1" });
        await(rig.session.saveSession("jeton", "r", "org-1", "u1", "EMPLOYEE"));
        const QDateTime now = rig.clock.now();
        // Recorded ten minutes ago and never tried, so it is due as it stands. The branches below
        // each add one reason for it not to be.
        PendingOperation operation = operationEnFile("first", sale, now.addSecs(-600), { { "clientSaleId", "v1" } });
        operation.shopId = "s1";
        // Three conflicts call for a wait of 120 seconds and the last attempt was 60 seconds ago,
        // so half the wait remains. The given-up case puts its last attempt an hour back, so that
        // the number of attempts holds it and not an unfinished wait.
        if (first == "waiting out its back-off")
            operation = refusee(operation, SortDeLOperation::conflitDEtat, "Refusé", 3, now.addSecs(-60));
        else if (first == "given up")
            operation = refusee(operation, SortDeLOperation::chargeUtileInvalide, "Refusé",
                SyncQueueService::invalidPayloadAttempts, now.addSecs(-3600));
        if (first == "another user's staff work") {
            // The signed-in user is u1, so staff work recorded by u2 has to wait for u2 even
            // though it belongs to a known shop.
            operation.operationType = clockIn;
            operation.recordedBy = "u2";
        }
        if (first == "another shop's")
            operation.shopId = "s-other-organisation";
        if (first == "unreadable") {
            // Putting the data tag in the id gives the two unreadable cases different ids, so a
            // warning logged once for an id in one case cannot be missing in the other. Qt Test
            // fails a test whose ignored message never comes.
            const QString id = "illisible " + QString::fromUtf8(QTest::currentDataTag());
            await(local.execute("INSERT INTO pending_operations (id, shop_id, operation_type, payload_json, "
                                "created_at) VALUES (?, 's1', 'SALE_CREATED', 'pas du json', '2026-03-02')",
                { id }));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("mise de côté"));
        } else if (!first.isEmpty()) {
            ecrireEnFile(local, operation);
        }
        if (dueBehind) {
            // Recorded five minutes after `first`, so it stands behind it in the queue.
            PendingOperation later = operationEnFile("later", sale, now.addSecs(-300), { { "clientSaleId", "v2" } });
            later.shopId = "s1";
            ecrireEnFile(local, later);
        }
        // The tick and the selection of a pass are asked at the same instant and must agree. A
        // tick that said yes over an empty selection would start passes for nothing, and one that
        // said no would leave a due operation waiting.
        QCOMPARE(await(scoped.anyDueForRetry()), due);
        const QStringList sent = valeursDe(await(scoped.operationsDueForRetry()), &PendingOperation::id);
        // At most one id is expected. When something stands in the way it is "later", and when the
        // operation was simply never tried it is "first".
        QCOMPARE(sent, due ? QStringList { dueBehind ? "later" : "first" } : QStringList());
    }

    void droppedConnectionIsTransient()
    {
        QueueRig rig;
        // No HTTP status comes back at all, and the failure is sorted as a 503 is: stored,
        // uncounted and retried.
        rig.server.on("POST", "/api/shops/s1/sales", FakeResponse::dropped());
        const PendingOperation operation = rig.enqueue();
        rig.flush();
        QCOMPARE(rig.stored(operation.id).failureClass, SortDeLOperation::transitoire);
        QCOMPARE(rig.stored(operation.id).attemptCount, 0);
    }

    void stateConflictsBackOff()
    {
        QueueRig rig;
        // The spaces around the message check that it is trimmed before it is stored. The stored
        // text keeps the "serveur: " prefix, and `messagePourLeCommercant` takes it off for
        // display.
        rig.server.on("POST", "/api/shops/s1/sales",
            FakeResponse::json(QJsonObject { { "message", "  Stock insuffisant  " } }, 409));
        const PendingOperation operation = rig.enqueue();
        rig.flush();
        // The wait doubles with each counted refusal. The first, at 09:00:00, calls for 30
        // seconds, the second, at 09:00:30, for 60, and the third, at 09:01:30, for 120.
        rig.clock.advance(30'000);
        rig.flush();
        rig.clock.advance(60'000);
        rig.flush();
        const PendingOperation row = rig.stored(operation.id);
        QCOMPARE(row.attemptCount, 3);
        QCOMPARE(row.failureClass, SortDeLOperation::conflitDEtat);
        QCOMPARE(row.lastError, QString("serveur: Stock insuffisant"));
        QCOMPARE(messagePourLeCommercant(row.lastError), QString("Stock insuffisant"));
        // One millisecond short of the 120 seconds the third refusal calls for, so the flush must
        // send nothing and the server's count stays at 3.
        rig.clock.advance(119'999);
        rig.flush();
        QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), 3);
        rig.clock.advance(1);
        QCOMPARE(rig.dueIds(), QStringList { operation.id });
        // Conflicts are never given up; the wait stops growing at one hour.
        for (int i = 0; i < 6; ++i) {
            // An hour is enough for any wait, so each turn adds one refusal and the count goes
            // from 3 to 9. Doubling from 30 seconds without a limit would ask for 7680 seconds
            // after the ninth refusal, while the check below finds 3600.
            rig.clock.advance(3'600'000);
            rig.flush();
        }
        QCOMPARE(rig.stored(operation.id).attemptCount, 9);
        QVERIFY(rig.dueAfterExactly(3'600'000, operation.id));
    }

    void invalidPayloadIsGivenUpAfterFive()
    {
        QueueRig rig;
        rig.server.on(
            "POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject { { "message", "Total faux" } }, 422));
        const PendingOperation operation = rig.enqueue();
        // The hour between passes outlasts the back-off, so each turn is a real attempt and the
        // fifth refusal is the one that makes the queue give up.
        for (int i = 0; i < 5; ++i) {
            rig.flush();
            rig.clock.advance(3'600'000);
        }
        QCOMPARE(rig.stored(operation.id).attemptCount, 5);
        rig.clock.advance(24 * 3'600'000);
        rig.flush();
        QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), 5);
        QVERIFY(rig.dueIds().isEmpty());
        // Giving up does not delete the row. It stays in the full list, where it can be shown and
        // retried, but leaves the active and stale lists, although by now it is 29 hours old.
        QCOMPARE(idsOf(await(rig.queue.pendingOperations())), QStringList { operation.id });
        QVERIFY(await(rig.queue.activePendingOperations("s1")).isEmpty());
        QVERIFY(await(rig.queue.stalePendingOperations()).isEmpty());

        // Clears the count and every trace of the failure, so the operation is due at once with
        // five fresh attempts. Its recording date is kept, which is why it shows up as stale
        // straight away.
        await(rig.queue.reprendre({ operation.id }));
        const PendingOperation row = rig.stored(operation.id);
        QCOMPARE(row.attemptCount, 0);
        QVERIFY(!row.lastError && !row.lastAttemptAt && !row.failureClass);
        QCOMPARE(rig.dueIds(), QStringList { operation.id });
        QCOMPARE(idsOf(await(rig.queue.stalePendingOperations())), QStringList { operation.id });
    }

    void unhandledTypeCountsAsInvalidPayload()
    {
        QueueRig rig;
        const PendingOperation operation = rig.enqueue("s1", "UNKNOWN_TYPE");
        // An exception from the sender that is no network failure is put down to the operation
        // itself. It is counted, so a type that nothing handles ends up given up instead of being
        // retried for ever.
        auto refuse = [](PendingOperation op) -> QCoro::Task<> {
            throw StateError("Type d'opération de synchronisation non géré : " + op.operationType);
            // Never reached, but it is what makes the lambda a coroutine. Without it the exception
            // would leave the call itself instead of the task that the queue awaits.
            co_return;
        };
        await(rig.queue.flushPending({ "UNKNOWN_TYPE" }, refuse));
        const PendingOperation row = rig.stored(operation.id);
        QCOMPARE(row.failureClass, SortDeLOperation::chargeUtileInvalide);
        QCOMPARE(row.attemptCount, 1);
        QCOMPARE(row.lastError, QString("Type d'opération de synchronisation non géré : UNKNOWN_TYPE"));
    }

    void successKeepsTheCountAndLastAttempt()
    {
        QueueRig rig;
        // The handler reads this by reference, so changing it later changes the next answer
        // without registering the route again.
        int status = 409;
        rig.server.on("POST", "/api/shops/s1/sales",
            [&status](const RecordedRequest&) { return FakeResponse::json(QJsonObject {}, status); });
        const PendingOperation operation = rig.enqueue();
        rig.flush();
        const QDateTime failedAt = rig.clock.now();
        status = 201;
        // Longer than the 30 seconds that one conflict calls for, so the flush does send. The half
        // second checks rounding as well: 45'500 ms must arrive as 45 seconds, not 46.
        rig.clock.advance(45'500);
        rig.flush();
        const PendingOperation row = rig.stored(operation.id);
        QCOMPARE(row.syncedAt, rig.clock.now());
        QCOMPARE(row.attemptCount, 1);
        // `lastAttemptAt` still holds the time of the failure, as the success is dated by
        // `syncedAt` alone. The count of 1 stays too, while the error and its class are cleared.
        QCOMPARE(row.lastAttemptAt, failedAt);
        QVERIFY(!row.lastError && !row.failureClass);
        QCOMPARE(rig.server.requests().last().json().toObject().value("queuedSeconds").toInt(), 45);
        // The last success is kept in two places. The static function answers for the process, so
        // it is read right after the pass, and the queue's own function gives the same moment for
        // this database.
        QCOMPARE(SyncQueueService::dernierEnvoiReussi(), rig.clock.now());
        QCOMPARE(await(rig.queue.derniereSynchronisationReussie()), rig.clock.now());
        // Sent rows stay in the table, out of every unsent list.
        QCOMPARE(await(rig.db.open().rawQuery("SELECT id FROM pending_operations")).size(), 1);
        QVERIFY(await(rig.queue.pendingOperations()).isEmpty());
        // An hour is past any back-off, so an unchanged request count shows that the row is out of
        // the queue for good and not merely waiting.
        rig.clock.advance(3'600'000);
        rig.flush();
        QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), 2);
    }

    void aFailureNeverStopsThePass()
    {
        QueueRig rig;
        rig.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject {}, 201));
        rig.server.on("POST", "/api/shops/s2/sales", FakeResponse::json(QJsonObject { { "message", "Refusé" } }, 409));
        rig.server.on("POST", "/api/shops/s3/sales", FakeResponse::json(QJsonObject {}, 201));
        const PendingOperation first = rig.enqueue("s1", sale, 1);
        // Gives each operation its own recording time, one millisecond after the one before.
        rig.clock.advance(1);
        const PendingOperation second = rig.enqueue("s2", sale, 2);
        rig.clock.advance(1);
        const PendingOperation third = rig.enqueue("s3", sale, 3);
        rig.flush();
        QStringList order;
        for (const RecordedRequest& request : rig.server.requests())
            order.append(request.json().toObject().value("clientSaleId").toString());
        QCOMPARE(order, (QStringList { "v1", "v2", "v3" }));
        QVERIFY(rig.stored(first.id).syncedAt);
        // The refusal in the middle is stored on its own row and leaves no trace on its
        // neighbours. Without that, one shop's conflict would block the sales of the others.
        QVERIFY(!rig.stored(second.id).syncedAt);
        QCOMPARE(rig.stored(second.id).attemptCount, 1);
        QVERIFY(rig.stored(third.id).syncedAt);
        QVERIFY(!rig.stored(third.id).lastError);
    }

    // A creation answered under another id re-points what follows it in the same pass: the later operations
    // go out, and stay stored, under the server's id, a refused one included.
    void laterOperationsOfAPassGoOutUnderTheServerId()
    {
        QueueRig rig;
        // Refuses v2 and accepts the rest, so the pass has one operation that is re-pointed and
        // then refused, and one that is re-pointed and sent.
        rig.server.on("POST", "/api/shops/s1/sales", [](const RecordedRequest& r) {
            return r.json().toObject().value("clientSaleId") == QJsonValue("v2")
                ? FakeResponse::json(QJsonObject { { "message", "Refusé" } }, 409)
                : FakeResponse::json(QJsonObject {}, 201);
        });
        // An ordinary sale stands in for the creation here. What makes it one is the sender below,
        // which swaps the customer's id once this operation has been accepted.
        const PendingOperation creation
            = await(rig.queue.enqueue(sale, { { "clientSaleId", "v1" }, { "customerId", "dev-1" } }, "s1"));
        QStringList later;
        for (const char* id : { "v2", "v3" }) {
            rig.clock.advance(1);
            later << await(rig.queue.enqueue(sale,
                               { { "clientSaleId", QString::fromLatin1(id) },
                                   { "lines", QJsonArray { QJsonObject { { "customerId", "dev-1" } } } } },
                               "s1"))
                         .id;
        }
        // Kept in a named local because the next sender holds it by reference, and it has to live
        // until the pass is over.
        const SyncQueueService::Sender post = rig.sender();
        const SyncQueueService::Sender sender = [&rig, &post, creation](PendingOperation operation) -> QCoro::Task<> {
            auto sending = post(operation);
            co_await std::move(sending);
            // The swap comes after the post was accepted and before this sender returns. For v2
            // and v3 to go out with the new id, the pass has to use their payloads as they stand
            // after the swap, not as they were when it began.
            if (operation.id != creation.id)
                co_return;
            LocalDatabase* local = co_await rig.db.helper().database();
            auto repointing = local->transaction([id = creation.id](SqlExecutor& sql) {
                // The creation's own id is passed along so that its row is left out of the swap.
                // The check further down finds "dev-1" still in its payload, as it was sent.
                remplacerLIdentifiant(sql, SorteDEnregistrement::client, "dev-1", "srv-1", id);
            });
            co_await std::move(repointing);
        };
        await(rig.queue.flushPending({ sale }, sender));

        QCOMPARE(rig.server.requestCount(), 3);
        QVERIFY(rig.server.requests().at(0).body.contains("dev-1"));
        for (int i : { 1, 2 }) {
            QVERIFY(rig.server.requests().at(i).body.contains("\"srv-1\""));
            QVERIFY(!rig.server.requests().at(i).body.contains("dev-1"));
        }
        QCOMPARE(rig.stored(creation.id).payload.value("customerId"), QJsonValue("dev-1"));
        const PendingOperation refused = rig.stored(later.at(0));
        QCOMPARE(refused.attemptCount, 1);
        // The customer's id sat inside an array of lines, so the replacement has to reach nested
        // values too. A retry of the refused sale will then carry the server's id.
        QCOMPARE(refused.payload.value("lines").toArray().first().toObject().value("customerId"), QJsonValue("srv-1"));
    }

    void selectionsByShopTypeAndAge()
    {
        QueueRig rig;
        // Recorded at T, with the next two at T+1 ms and T+2 ms. The age checks at the end count
        // on these offsets.
        const PendingOperation old = rig.enqueue("s1", sale, 1);
        rig.clock.advance(1);
        const PendingOperation otherType = rig.enqueue("s1", expense, 2);
        rig.clock.advance(1);
        const PendingOperation otherShop = rig.enqueue("s2", sale, 3);
        QCOMPARE(idsOf(await(rig.queue.pendingOperations())), (QStringList { old.id, otherType.id, otherShop.id }));
        QCOMPARE(idsOf(await(rig.queue.pendingOperations(QString("s1")))), (QStringList { old.id, otherType.id }));
        QCOMPARE(idsOf(await(rig.queue.pendingOperations(QString("s1"), QStringList { expense }))),
            QStringList { otherType.id });
        // No value for the types means no filter, while an empty list matches nothing. Mixing up
        // the two would turn "none of these" into the whole queue.
        QVERIFY(await(rig.queue.pendingOperations(std::nullopt, QStringList {})).isEmpty());
        QCOMPARE(idsOf(await(rig.queue.activePendingOperations("s2"))), QStringList { otherShop.id });
        QCOMPARE(idsOf(await(rig.queue.operationsDueForRetry(QStringList { sale }))),
            (QStringList { old.id, otherShop.id }));

        rig.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject {}, 201));
        rig.server.on("POST", "/api/shops/s2/sales", FakeResponse::json(QJsonObject {}, 201));
        // Both types post to the same path, so it is the type filter alone that keeps the sale
        // back in this pass.
        rig.flush({ expense });
        QVERIFY(rig.stored(otherType.id).syncedAt);
        QVERIFY(!rig.stored(old.id).syncedAt);

        // Stale strictly after 24 hours.
        rig.clock.advance(86'400'000 - 2);
        QVERIFY(await(rig.queue.stalePendingOperations()).isEmpty());
        rig.clock.advance(1);
        QCOMPARE(idsOf(await(rig.queue.stalePendingOperations())), QStringList { old.id });
    }

    void abandonAndEmptyLists()
    {
        QueueRig rig;
        const PendingOperation a = rig.enqueue("s1", sale, 1);
        const PendingOperation b = rig.enqueue("s1", sale, 2);
        // An empty list must touch nothing. Read as "no filter", it would abandon the whole queue.
        await(rig.queue.abandonner({}));
        await(rig.queue.reprendre({}));
        QCOMPARE(await(rig.queue.pendingOperations()).size(), 2);
        await(rig.queue.abandonner({ a.id }));
        QCOMPARE(idsOf(await(rig.queue.pendingOperations())), QStringList { b.id });
        // An abandoned operation leaves the unsent list as a sent one does, but it must not be
        // reported as a successful send.
        QCOMPARE(await(rig.queue.derniereSynchronisationReussie()), std::nullopt);
    }

    void anUnreadableRowNeverHoldsTheOthers()
    {
        QueueRig rig;
        const PendingOperation first = rig.enqueue("s1", sale, 1);
        // Written with plain SQL, as enqueue takes a JSON object and could not store this payload.
        // The row lands between two good ones.
        await(rig.db.open().execute("INSERT INTO pending_operations (id, shop_id, operation_type, payload_json, "
                                    "created_at) VALUES ('bad', 's1', 'SALE_CREATED', 'pas du json', '2026-03-02')"));
        rig.clock.advance(1000);
        const PendingOperation second = rig.enqueue("s1", sale, 2);
        rig.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject {}, 201));
        // The text is matched whole and has to appear for the test to pass, so the warning must
        // name the row that was set aside.
        QTest::ignoreMessage(QtWarningMsg,
            "File d'envoi : opération mise de côté (L'opération en attente bad enregistrée sur cet appareil est "
            "illisible.)");
        rig.flush();
        // Logged once: the later reads set it aside silently.
        QTest::failOnWarning(QRegularExpression("mise de côté"));
        QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), 2);
        QVERIFY(rig.stored(first.id).syncedAt && rig.stored(second.id).syncedAt);
        QVERIFY(await(rig.queue.pendingOperations()).isEmpty());
        // The third argument asks for unreadable rows, which are otherwise left out. Such a row
        // still shows its type, held in a column of its own, and can be abandoned by its id, so
        // the user has a way to get rid of it.
        const QList<PendingOperation> listed = await(rig.queue.pendingOperations(std::nullopt, std::nullopt, true));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].id, "bad");
        QVERIFY(listed[0].unreadable);
        QCOMPARE(listed[0].operationType, sale);
        await(rig.queue.abandonner({ "bad" }));
        QVERIFY(await(rig.queue.pendingOperations(std::nullopt, std::nullopt, true)).isEmpty());
    }

    // What the server does to a queued sale's POST, and what the queue makes of it.
    void aSaleIsSentOnlyWhenTheServerAcceptedIt_data()
    {
        // The redirect counts as an attempt, since the server did answer, though not with an
        // acceptance. The cut and closed answers leave it unknown whether the sale was taken, so
        // they count as transient with 0 attempts.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("failureClass");
        QTest::newRow("302 to another port") << "redirect" << 1 << "conflitDEtat";
        QTest::newRow("200 with its body cut") << "cut" << 0 << "transitoire";
        QTest::newRow("closed after reading the request") << "closed" << 0 << "transitoire";
    }
    void aSaleIsSentOnlyWhenTheServerAcceptedIt()
    {
        QFETCH(QString, fault);
        QFETCH(int, attempts);
        QFETCH(QString, failureClass);
        QueueRig rig;
        await(rig.session.saveSession("jeton", "renouvellement", "org-1"));
        // A second server that would accept the sale if the redirect were followed. It answers GET
        // as well because HTTP clients commonly turn a POST into a GET after a 302.
        FakeApiServer elsewhere;
        elsewhere.on("POST", "*", FakeResponse::json(QJsonObject {}, 201));
        elsewhere.on("GET", "*", FakeResponse::json(QJsonObject {}, 201));
        const FakeResponse accepted = FakeResponse::json(QJsonObject { { "id", "vente-1" } }, 201);
        // This initial value is the "closed" case, which no branch below replaces.
        FakeResponse answer = FakeResponse::dropped();
        if (fault == "redirect")
            answer = FakeResponse::redirect(302, elsewhere.baseUrl().toString() + "/api/shops/s1/sales");
        else if (fault == "cut")
            answer = accepted.cut(3);
        rig.server.on("POST", "/api/shops/s1/sales", answer);
        const PendingOperation operation = rig.enqueue();
        rig.flush();
        // Gives a stray request time to arrive, such as a redirect being followed or an automatic
        // resend, before the requests are counted. Counting at once could miss it.
        QTest::qWait(100);
        PendingOperation row = rig.stored(operation.id);
        QVERIFY(!row.syncedAt);
        QCOMPARE(row.attemptCount, attempts);
        QCOMPARE(nomDeSorte(*row.failureClass), failureClass);
        QCOMPARE(rig.server.requestCount(), 1);
        QCOMPARE(elsewhere.requestCount(), 0);

        // The next attempt is one more request, and a sale queued afterwards goes once.
        rig.clock.advance(3600'000);
        rig.flush();
        QTest::qWait(100);
        QCOMPARE(rig.server.requestCount(), 2);
        // Replaces the faulty answer. The next flush then sends the old sale and the new one once
        // each, which brings the total from 2 to 4.
        rig.server.on("POST", "/api/shops/s1/sales", accepted);
        rig.clock.advance(3600'000);
        const PendingOperation later = rig.enqueue("s1", sale, 2);
        rig.flush();
        QTest::qWait(100);
        QVERIFY(rig.stored(operation.id).syncedAt && rig.stored(later.id).syncedAt);
        QCOMPARE(rig.server.requestCount(), 4);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // A 2xx accepts the operation whatever its body; a 413 refuses it for good.
    void theStatusDecidesWhateverTheBody_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("sent");
        // These bytes are announced as Brotli, which the client is not expected to decode. The 201
        // has already accepted the sale, and failing on the body would send it a second time.
        FakeResponse unreadable = FakeResponse::bytes("\x1b\x2c", "application/json", 201);
        unreadable.headers.append({ "Content-Encoding", QByteArray("br") });
        QTest::newRow("201 {}") << FakeResponse::json(QJsonObject {}, 201) << true;
        QTest::newRow("200 empty") << FakeResponse::bytes({}, "application/json", 200) << true;
        QTest::newRow("204") << FakeResponse::empty(204) << true;
        QTest::newRow("201 beyond the bound")
            << FakeResponse::json(QJsonObject { { "note", QString(5000, 'x') } }, 201) << true;
        QTest::newRow("201 in an unknown compression") << unreadable << true;
        QTest::newRow("413") << FakeResponse::bytes("<html>Request Entity Too Large</html>", "text/html", 413) << false;
    }
    void theStatusDecidesWhateverTheBody()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, sent);
        QueueRig rig;
        // Lowers the limit on JSON answers to 2000 bytes, so the note of 5000 characters goes over
        // it. The operation must still count as sent.
        rig.api.setAnswerBounds({ .jsonBytes = 2000 });
        rig.server.on("POST", "/api/shops/s1/sales", answer);
        const PendingOperation operation = rig.enqueue();
        // Two hours is past the longest back-off, so an operation still being retried would reach
        // the server four times. One request in all shows that the first answer settled the
        // matter, whether it was an acceptance or a 413.
        for (int round = 0; round < 4; ++round) {
            rig.flush();
            rig.clock.advance(2 * 3600'000);
        }
        QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), 1);
        const PendingOperation row = rig.stored(operation.id);
        QCOMPARE(row.syncedAt.has_value(), sent);
        if (sent) {
            QVERIFY(!row.lastError && !row.failureClass);
            return;
        }
        // A 413 has the same class as other invalid payloads but does not get their five attempts:
        // it is neither due nor active after one refusal, since sending the same body again would
        // meet the same limit.
        QCOMPARE(row.failureClass, SortDeLOperation::chargeUtileInvalide);
        QCOMPARE(row.lastError, QString("Envoi trop volumineux : le serveur a refusé de le recevoir."));
        QVERIFY(rig.dueIds().isEmpty());
        QVERIFY(await(rig.queue.activePendingOperations("s1")).isEmpty());
    }

    void anotherOrganisationsOperationsWaitForItsSignIn()
    {
        QueueRig rig;
        // Works on the same tables as the rig's queue, but sees what belongs to the shops of the
        // signed-in organisation.
        SyncQueueService scoped { rig.db.helper(), rig.clock, &rig.session };
        LocalDatabase& local = rig.db.open();
        auto knowShop = [&](const QString& shop, const QString& organisation) {
            await(local.execute("INSERT INTO shops (id, organization_id, name, currency, time_zone) VALUES "
                                "(?, ?, ?, 'XAF', 'Africa/Douala')",
                { shop, organisation, shop }));
        };
        // The order mirrors a real change of account: the session ends, the known shops go, the
        // new session is saved and its shop is added. Operations are not purged, so the row of the
        // previous organisation is still in the table.
        auto signInTo = [&](const QString& organisation, const QString& shop) {
            await(rig.session.clear());
            await(local.execute("DELETE FROM shops")); // what signing out purges
            await(rig.session.saveSession("jeton-" + organisation, "r", organisation));
            knowShop(shop, organisation);
        };
        rig.server.on("POST", "*", FakeResponse::json(QJsonObject {}, 201));
        signInTo("org-a", "sa");
        const PendingOperation theirs
            = await(scoped.enqueue(sale, { { "clientSaleId", "a1" } }, "sa")); // queued, then signed out offline
        // One millisecond past the 24 hours after which an operation is stale. The empty stale
        // list below is therefore due to the organisation, not to the age.
        rig.clock.advance(86'400'001);

        signInTo("org-b", "sb");
        const PendingOperation ours = await(scoped.enqueue(sale, { { "clientSaleId", "b1" } }, "sb"));
        QVERIFY(await(scoped.pendingOperations()).size() == 1);
        QVERIFY(await(scoped.stalePendingOperations()).isEmpty());
        QVERIFY(await(scoped.activePendingOperations("sa")).isEmpty());
        // Naming the id is not enough to act on another organisation's operation. Had this
        // abandoned it, the row would not be sent after the return to org-a below.
        await(scoped.abandonner({ theirs.id }));
        await(scoped.reprendre({ theirs.id }));
        await(scoped.flushPending({ sale }, rig.sender()));
        QCOMPARE(rig.server.count("POST", "/api/shops/sa/sales"), 0);
        QCOMPARE(rig.server.count("POST", "/api/shops/sb/sales"), 1);
        QVERIFY(!rig.stored(theirs.id).syncedAt);
        QCOMPARE(rig.stored(theirs.id).attemptCount, 0);

        signInTo("org-a", "sa");
        // Two passes in a row and one request expected: the first marks the operation as sent and
        // the second finds nothing left to do.
        await(scoped.flushPending({ sale }, rig.sender()));
        await(scoped.flushPending({ sale }, rig.sender()));
        const auto sent = rig.server.requestsTo("POST", "/api/shops/sa/sales");
        QCOMPARE(sent.size(), 1);
        // The request carries the token of the session open when it is sent, which is org-a's.
        // Sent earlier, it would have gone out under org-b's.
        QCOMPARE(sent[0].header("Authorization"), "Bearer jeton-org-a");
        QVERIFY(rig.stored(theirs.id).syncedAt);
        QVERIFY(rig.stored(ours.id).syncedAt);

        await(rig.session.clear());
        QVERIFY(await(scoped.operationsDueForRetry()).isEmpty()); // signed out: nothing is sent
    }

    // A sign-out in the middle of a pass: what the server accepted before it is kept as sent, the rest waits
    // untouched for the next sign-in.
    void aSignOutDuringAPassKeepsWhatWasSent()
    {
        QueueRig rig;
        SyncQueueService scoped { rig.db.helper(), rig.clock, &rig.session };
        await(rig.db.open().execute("INSERT INTO shops (id, organization_id, name, currency, time_zone) VALUES "
                                    "('s1', 'org-1', 's1', 'XAF', 'Africa/Douala')"));
        await(rig.session.saveSession("jeton", "r", "org-1"));
        rig.server.on("POST", "*", FakeResponse::json(QJsonObject {}, 201));
        // The three sales share one timestamp, as the clock does not move between them. They still
        // go in the order they were recorded, which is why the first is the one sent.
        const PendingOperation first = await(scoped.enqueue(sale, { { "clientSaleId", "v1" } }, "s1"));
        const PendingOperation second = await(scoped.enqueue(sale, { { "clientSaleId", "v2" } }, "s1"));
        const PendingOperation third = await(scoped.enqueue(sale, { { "clientSaleId", "v3" } }, "s1"));
        const SyncQueueService::Sender send = rig.sender();
        // Signs out right after the server accepted a sale and before the queue has noted it. The
        // queue must still write that success, or the sale would be sent again after the next
        // sign-in, and it must look at the session again before taking the next operation.
        await(scoped.flushPending({ sale }, [&rig, send](PendingOperation operation) -> QCoro::Task<> {
            auto sending = send(operation);
            co_await std::move(sending);
            auto leaving = rig.session.clear();
            co_await std::move(leaving);
        }));
        QCOMPARE(rig.server.count("POST", "/api/shops/s1/sales"), 1);
        QVERIFY(rig.stored(first.id).syncedAt);
        for (const PendingOperation& waiting : { second, third }) {
            QVERIFY(!rig.stored(waiting.id).syncedAt);
            QCOMPARE(rig.stored(waiting.id).attemptCount, 0);
            // No attempt time and no count: the two waiting sales were not tried and failed, they
            // were not tried at all, so no back-off delays them after the sign-in.
            QVERIFY(!rig.stored(waiting.id).lastAttemptAt);
        }
    }

    void operationsOnOneRecordKeepTheirOrderAcrossFailures()
    {
        QueueRig rig;
        int unavailable = 1;
        // The counter drops with each request, so the first one gets a 503 and all the later ones
        // a 201.
        rig.server.on("POST", "/api/shops/s1/sales", [&unavailable](const RecordedRequest&) {
            return FakeResponse::json(QJsonObject {}, unavailable-- > 0 ? 503 : 201);
        });
        const PendingOperation ten = rig.enqueueCount("p1", 10);
        rig.flush({ count });
        // One second into the 30-second wait of the first count. The recount is new and would be
        // due by itself, but if it passed now, the retry of 10 would later overwrite the 8.
        rig.clock.advance(1000);
        const PendingOperation eight = rig.enqueueCount("p1", 8);
        const PendingOperation other = rig.enqueueCount("p2", 5);
        rig.flush({ count });
        // The recount waits, never tried; the other product's count passes.
        QVERIFY(!rig.stored(eight.id).syncedAt && !rig.stored(eight.id).lastAttemptAt);
        QVERIFY(rig.stored(other.id).syncedAt);
        QCOMPARE(await(rig.queue.operationsRetenues()), QSet<QString> { eight.id });
        // Asks whether an operation with this payload would have to wait, without queuing it. A
        // count of p1 would, behind the two already there, while p2 is free as its count was sent.
        QVERIFY(await(rig.queue.attendrait(count, { { "productId", "p1" } })));
        QVERIFY(!await(rig.queue.attendrait(count, { { "productId", "p2" } })));

        // The first count failed 31 seconds ago by now and is due. Its success frees the recount
        // within the same pass, which gives p1=10 and then p1=8 at the end of the list.
        rig.clock.advance(30'000);
        rig.flush({ count });
        QStringList received;
        for (const RecordedRequest& request : rig.server.requests()) {
            const QJsonObject body = request.json().toObject();
            received.append(body.value("productId").toString() + "=" + QString::number(body.value("counted").toInt()));
        }
        QCOMPARE(received, (QStringList { "p1=10", "p2=5", "p1=10", "p1=8" }));
        QVERIFY(rig.stored(ten.id).syncedAt && rig.stored(eight.id).syncedAt);
        QVERIFY(await(rig.queue.operationsRetenues()).isEmpty());
    }

    // A sale of the product, sent by another pass, waits behind the count as long as the count is retried.
    void anEarlierOperationHoldsTheRecordUntilSentGivenUpOrAbandoned_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("abandon");
        QTest::newRow("refused with 409, then abandoned") << 409 << true;
        QTest::newRow("given up after five 422") << 422 << false;
    }
    void anEarlierOperationHoldsTheRecordUntilSentGivenUpOrAbandoned()
    {
        QFETCH(int, status);
        QFETCH(bool, abandon);
        QueueRig rig;
        // The "counted" field tells the two kinds of operation apart: counts get the status under
        // test and the sale would be accepted. If the sale stays unsent, it is because the queue
        // holds it back.
        rig.server.on("POST", "/api/shops/s1/sales", [status](const RecordedRequest& request) {
            const bool isCount = request.json().toObject().contains("counted");
            return FakeResponse::json(QJsonObject {}, isCount ? status : 201);
        });
        const PendingOperation counted = rig.enqueueCount("p1", 10);
        rig.clock.advance(1000);
        const QJsonArray items { QJsonObject { { "productId", "p1" } } };
        const PendingOperation sale = await(rig.queue.enqueue(sold, { { "items", items } }, "s1"));
        // Four refusals leave the count one short of the five that make the queue give it up. The
        // sale is flushed in a pass of its own, which shows that the hold does not depend on both
        // types being in the same pass.
        for (int attempt = 0; attempt < 4; ++attempt) {
            rig.flush({ count });
            rig.flush({ sold });
            QVERIFY(!rig.stored(sale.id).syncedAt);
            rig.clock.advance(3'600'000);
        }
        QCOMPARE(await(rig.queue.operationsRetenues()), QSet<QString> { sale.id });
        if (abandon)
            await(rig.queue.abandonner({ counted.id }));
        else
            rig.flush({ count }); // the fifth refusal
        // Either way the count no longer stands in the way. A 422 is given up at the fifth refusal
        // and then releases what follows, unlike a creation, while a 409 would be retried without
        // end and has to be abandoned.
        rig.flush({ sold });
        QVERIFY(rig.stored(sale.id).syncedAt);
    }

    // A product made offline, two counts (10, then 8) and a sale that name it. The server refuses the creation
    // until the queue gives it up: nothing that names it is ever sent under the device's id, whatever the
    // server would answer it. Retried by hand and accepted under the server's id, the creation goes first, then
    // the others in the order they were recorded, once each, under that id.
    void aRecordWaitsForItsCreationEvenGivenUp_data()
    {
        QTest::addColumn<int>("underDeviceId");
        QTest::newRow("404 under the device's id") << 404;
        QTest::newRow("422 under the device's id") << 422;
    }
    void aRecordWaitsForItsCreationEvenGivenUp()
    {
        QFETCH(int, underDeviceId);
        QueueRig rig;
        bool refused = true;
        QStringList received;
        // The creation is recognised by its "name" and is not added to `received`, which lists
        // just the operations that depend on it. An entry beginning with "p1" would mean that one
        // of them went out under the device's id.
        rig.server.on("POST", "/api/shops/s1/sales", [&](const RecordedRequest& request) {
            const QJsonObject body = request.json().toObject();
            if (body.contains("name"))
                return FakeResponse::json(QJsonObject { { "id", "srv-1" } }, refused ? 400 : 201);
            const QString named
                = body.contains("items") ? body["items"][0]["productId"].toString() : body["productId"].toString();
            received.append(
                named + (body.contains("items") ? QString("=vente") : "=" + QString::number(body["counted"].toInt())));
            return FakeResponse::json(QJsonObject {}, named == "p1" ? underDeviceId : 201);
        });
        const SyncQueueService::Sender sender = [&rig](PendingOperation operation) -> QCoro::Task<> {
            auto posting = rig.api.post("/api/shops/s1/sales", QJsonValue(operation.payload));
            const ApiResponse answer = co_await std::move(posting);
            if (operation.operationType == made) {
                // Runs once the creation was accepted, as a refusal leaves through the exception
                // at the await above. It takes "srv-1" from the answer and puts it in place of
                // "p1" in the operations still queued.
                auto keeping = keepServerIdFromAnswer(
                    rig.db.helper(), SorteDEnregistrement::produit, "p1", answer.data, operation.id);
                co_await std::move(keeping);
            }
        };
        const PendingOperation product = await(rig.queue.enqueue(made, { { "id", "p1" }, { "name", "Savon" } }, "s1"));
        rig.clock.advance(1000);
        const PendingOperation ten = rig.enqueueCount("p1", 10);
        rig.clock.advance(1000);
        const PendingOperation eight = rig.enqueueCount("p1", 8);
        const QJsonArray items { QJsonObject { { "productId", "p1" } } };
        const PendingOperation sale = await(rig.queue.enqueue(sold, { { "items", items } }, "s1"));
        // Eight rounds two hours apart are more than the queue needs to give the creation up. The
        // rounds after that are where a dependant would slip through if giving up released it.
        for (int round = 0; round < 8; ++round) {
            await(rig.queue.flushPending({ made, count, sold }, sender));
            rig.clock.advance(2 * 3'600'000);
        }
        QVERIFY(estAbandonneeParLaFile(rig.stored(product.id)));
        QCOMPARE(received, QStringList());
        // Maps each waiting operation to the creation it waits for. The second count and the sale
        // also stand behind the first count, but all three name the creation, which is the one the
        // user has to act on.
        const QHash<QString, QString> waiting = await(rig.queue.waitingOperations());
        QCOMPARE(waiting,
            (QHash<QString, QString> { { ten.id, product.id }, { eight.id, product.id }, { sale.id, product.id } }));
        QVERIFY(await(rig.queue.attendrait(count, { { "productId", "p1" } })));
        for (const QString& id : { ten.id, eight.id, sale.id })
            QCOMPARE(rig.stored(id).attemptCount, 0);
        // A request sent at once is told what to do, not to try again in a moment.
        const std::exception_ptr refusal = failureOf(rig.queue.sendCreationsFirst({ "product:p1" }));
        QVERIFY(refusal);
        QVERIFY(messageOf(refusal).contains("En attente d’envoi"));

        refused = false;
        // Taking up the creation alone is enough. Its dependants were not tried or counted, so
        // they follow in the same pass once it is accepted.
        await(rig.queue.reprendre({ product.id }));
        await(rig.queue.flushPending({ made, count, sold }, sender));
        QCOMPARE(received, (QStringList { "srv-1=10", "srv-1=8", "srv-1=vente" }));
        QVERIFY(await(rig.queue.pendingOperations()).isEmpty());
    }

    // Abandoning a creation abandons what waits for it (nothing would ever let it go), and only that.
    void abandoningACreationTakesItsDependantsAlong()
    {
        QueueRig rig;
        const PendingOperation product = await(rig.queue.enqueue(made, { { "id", "p1" }, { "name", "Savon" } }, "s1"));
        const PendingOperation counted = rig.enqueueCount("p1", 10);
        // The sale names p1 and p2, which links two chains: it waits for the creation of p1, and
        // the later count of p2 waits for the sale.
        const QJsonArray items { QJsonObject { { "productId", "p1" } }, QJsonObject { { "productId", "p2" } } };
        const PendingOperation sale = await(rig.queue.enqueue(sold, { { "items", items } }, "s1"));
        const PendingOperation other = rig.enqueueCount("p2", 3);
        const PendingOperation unrelated = rig.enqueueCount("p3", 1);
        const QHash<QString, QString> waiting = await(rig.queue.waitingOperations());
        QCOMPARE(waiting.value(counted.id), product.id);
        QCOMPARE(waiting.value(sale.id), product.id);
        QCOMPARE(waiting.value(other.id), QString()); // behind the sale, not the creation
        // The count of p1 and the sale go with the creation, since the product they name will
        // never exist on the server. The count of p2 was just behind the sale, so it stays and is
        // now free to go.
        await(rig.queue.abandonner({ product.id }));
        QCOMPARE(idsOf(await(rig.queue.pendingOperations())), (QStringList { other.id, unrelated.id }));
    }

    void peutAgirSurLOperation_data()
    {
        // The acting user is "me" in each row. An owner may act on anything, a manager on their
        // own operations and those of employees, and an employee on their own alone.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("recordedBy");
        QTest::addColumn<QString>("recordedByRole");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("owner, an employee's") << "OWNER"
                                              << "e2"
                                              << "EMPLOYEE" << true;
        QTest::newRow("owner, of unknown author") << "OWNER"
                                                  << ""
                                                  << "" << true;
        QTest::newRow("manager, an employee's") << "SHOP_MANAGER"
                                                << "e2"
                                                << "EMPLOYEE" << true;
        QTest::newRow("manager, own") << "SHOP_MANAGER"
                                      << "me"
                                      << "SHOP_MANAGER" << true;
        QTest::newRow("manager, the owner's") << "SHOP_MANAGER"
                                              << "o"
                                              << "OWNER" << false;
        QTest::newRow("manager, another manager's") << "SHOP_MANAGER"
                                                    << "m2"
                                                    << "SHOP_MANAGER" << false;
        QTest::newRow("manager, of unknown author") << "SHOP_MANAGER"
                                                    << ""
                                                    << "" << false;
        QTest::newRow("employee, own") << "EMPLOYEE"
                                       << "me"
                                       << "EMPLOYEE" << true;
        QTest::newRow("employee, another employee's") << "EMPLOYEE"
                                                      << "e2"
                                                      << "EMPLOYEE" << false;
        QTest::newRow("employee, the owner's") << "EMPLOYEE"
                                               << "o"
                                               << "OWNER" << false;
        QTest::newRow("employee, the manager's") << "EMPLOYEE"
                                                 << "m"
                                                 << "SHOP_MANAGER" << false;
        // Roles are matched exactly, so "owner" in lower case is not "OWNER". An unknown role gets
        // the narrowest rights, those over one's own operations, instead of being refused
        // outright.
        QTest::newRow("unreadable role, own") << "owner"
                                              << "me"
                                              << "EMPLOYEE" << true;
        QTest::newRow("unreadable role, an employee's") << "owner"
                                                        << "e2"
                                                        << "EMPLOYEE" << false;
    }
    void peutAgirSurLOperation()
    {
        QFETCH(QString, role);
        QFETCH(QString, recordedBy);
        QFETCH(QString, recordedByRole);
        QFETCH(bool, allowed);
        PendingOperation operation;
        // An empty column leaves the optional unset, which stands for an unknown author. Storing
        // an empty string instead would be a known author with an odd name.
        if (!recordedBy.isEmpty())
            operation.recordedBy = recordedBy;
        if (!recordedByRole.isEmpty())
            operation.recordedByRole = recordedByRole;
        // The leading `::` is needed because this slot has the same name as the free function and
        // would hide it here.
        QCOMPARE(::peutAgirSurLOperation(operation, QString("me"), role), allowed);
    }

    // Whoever starts a pass, a sale of a product made on the device goes after the product, in that pass.
    void aPassSendsTheCreationsItsOperationsWaitForFirst_data()
    {
        QTest::addColumn<bool>("creationsGiven");
        QTest::newRow("the application's creations pass") << true;
        QTest::newRow("no creations pass: the sale waits") << false;
    }
    void aPassSendsTheCreationsItsOperationsWaitForFirst()
    {
        QFETCH(bool, creationsGiven);
        QueueRig rig;
        rig.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject {}, 201));
        int creationsRun = 0;
        // The registration is static and its callback holds references to locals of this test. The
        // guard is declared after them and so runs before they are destroyed, even when a check
        // fails and returns early.
        const auto forget = qScopeGuard([&rig] { SyncQueueService::oublierLEnvoiDesCreations(&rig); });
        if (creationsGiven)
            SyncQueueService::definirLEnvoiDesCreations(&rig, [&rig, &creationsRun]() -> QCoro::Task<> {
                ++creationsRun;
                // A pass within a pass: the outer one is under way when it starts this one for the
                // creations, and then goes on with the sale.
                auto flushing = rig.queue.flushPending({ made }, rig.sender());
                co_await std::move(flushing);
            });
        const PendingOperation product = await(rig.queue.enqueue(made, { { "id", "p1" } }, "s1"));
        rig.clock.advance(1000);
        const QJsonArray items { QJsonObject { { "productId", "p1" } } };
        const PendingOperation sale = await(rig.queue.enqueue(sold, { { "items", items } }, "s1"));
        const PendingOperation other = rig.enqueueCount("p2", 3);
        // The creation's type is not among those asked for. With the callback set, the pass runs
        // it, p1 is accepted, and the sale can follow. Without it the sale stays back, and in both
        // cases the count of p2 goes out.
        rig.flush({ sold, count });
        QCOMPARE(bool(rig.stored(sale.id).syncedAt), creationsGiven);
        QCOMPARE(bool(rig.stored(product.id).syncedAt), creationsGiven);
        QVERIFY(rig.stored(other.id).syncedAt);
        QStringList received;
        for (const RecordedRequest& request : rig.server.requests())
            received.append(request.json().toObject().contains("items") ? "vente" : request.json()["id"].toString());
        // A product shows its id, a sale shows "vente", and a count has no "id" and shows an empty
        // string. That is why the last entry is empty in both cases.
        QCOMPARE(received, (creationsGiven ? QStringList { "p1", "vente", "" } : QStringList { "" }));
        // Run once per pass, and only for an operation that waits for another type.
        QCOMPARE(creationsRun, creationsGiven ? 1 : 0);
        // With the callback set, nothing is left to send and the counter stays at 1. Without it
        // the sale is still waiting, and there is nothing to run.
        rig.flush({ sold, count });
        QCOMPARE(creationsRun, creationsGiven ? 1 : 0);
    }

    // A send that failed at 09:00, then the device's clock set back: the retry waits its usual step, never
    // until the clock catches up with the last attempt.
    void aClockMovedBackNeverStallsARetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("backSeconds");
        QTest::newRow("503, an hour back") << 503 << 3600;
        QTest::newRow("503, a day back") << 503 << 86400;
        QTest::newRow("409 (counted), an hour back") << 409 << 3600;
        QTest::newRow("409 (counted), a day back") << 409 << 86400;
    }
    void aClockMovedBackNeverStallsARetry()
    {
        QFETCH(int, status);
        QFETCH(int, backSeconds);
        QueueRig rig;
        int refusals = 1;
        rig.server.on("POST", "/api/shops/s1/sales", [&refusals, status](const RecordedRequest&) {
            return FakeResponse::json(QJsonObject {}, refusals-- > 0 ? status : 201);
        });
        const PendingOperation operation = rig.enqueue();
        rig.flush();
        QVERIFY(rig.stored(operation.id).lastAttemptAt);
        // The last attempt now lies in the future. Measured from it, a wait of 30 seconds would
        // last an hour or a day longer, so the operation is taken as due at once.
        rig.clock.setNow(rig.clock.now().addSecs(-backSeconds));
        QCOMPARE(rig.dueIds(), QStringList { operation.id });
        rig.flush();
        QVERIFY(rig.stored(operation.id).syncedAt);

        // Failed again after the change: the next try waits its step from then, no longer.
        refusals = 1;
        const PendingOperation next = rig.enqueue("s1", sale, 2);
        rig.flush();
        QVERIFY(rig.dueIds().isEmpty());
        rig.clock.advance(30'000);
        QCOMPARE(rig.dueIds(), QStringList { next.id });
    }

    // Count 7 recorded, the clock set back, count 5 recorded: the server gets 7 then 5.
    void aClockMovedBackKeepsTheRecordingOrder_data()
    {
        QTest::addColumn<int>("backSeconds");
        QTest::newRow("an hour back") << 3600;
        QTest::newRow("a day back") << 86400;
    }
    void aClockMovedBackKeepsTheRecordingOrder()
    {
        QFETCH(int, backSeconds);
        QueueRig rig;
        rig.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject {}, 201));
        const PendingOperation seven = rig.enqueueCount("p1", 7);
        // The second count gets an earlier timestamp than the first. Sorted by date, it would go
        // out first and the server would end with 7 instead of 5.
        rig.clock.setNow(rig.clock.now().addSecs(-backSeconds));
        const PendingOperation five = rig.enqueueCount("p1", 5);
        QCOMPARE(idsOf(await(rig.queue.pendingOperations())), (QStringList { seven.id, five.id }));
        // The hold follows the order of recording too: it is the count of 5 that waits, although
        // its date is the older one.
        QCOMPARE(await(rig.queue.operationsRetenues()), QSet<QString> { five.id });
        rig.flush({ count });
        QList<int> counted;
        for (const RecordedRequest& request : rig.server.requests())
            counted.append(request.json().toObject().value("counted").toInt());
        QCOMPARE(counted, (QList<int> { 7, 5 }));
        // The stamps stay what the clock said.
        QCOMPARE(rig.stored(five.id).createdAt, seven.createdAt.addSecs(-backSeconds));
    }

    void queuedSecondsNeverNegative()
    {
        FakeClock clock;
        PendingOperation operation;
        // Whole seconds, rounded down: 1999 ms gives 1. An operation dated 300 seconds ahead, as
        // after the clock was set back, gives 0 and not -300, so the server is not told of a sale
        // from the future.
        operation.createdAt = clock.now().addSecs(-90);
        QCOMPARE(operation.queuedSeconds(clock), 90);
        operation.createdAt = clock.now().addMSecs(-1999);
        QCOMPARE(operation.queuedSeconds(clock), 1);
        operation.createdAt = clock.now().addSecs(300);
        QCOMPARE(operation.queuedSeconds(clock), 0);
    }
};

QUARNET_GUILESS_TEST(TestSyncQueueService)

} // namespace tst_sync_queue_service

#include "tst_sync_queue_service.moc"
