/*
 * Exercises the layaway repository against a fake server, a temporary database and a connectivity
 * switch that the tests flip. An instalment goes through the sync queue: recordPayment stores an
 * operation, a pass posts it, and a well-formed answer updates the device's copy of the layaways.
 * Opening, handing over and cancelling fail with an explanation when there is no connection. Tests
 * that rely on the device's copy first list the layaways online, because that read is what fills
 * it.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "features/sales/data/layaway_providers.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_layaway_repository {

namespace {

const QString shop = QStringLiteral("shop-1");
const QString listPath = QStringLiteral("/api/shops/shop-1/layaways");
const QString paymentsPath = QStringLiteral("/api/shops/shop-1/layaways/lay-1/payments");
const QString handOverPath = QStringLiteral("/api/shops/shop-1/layaways/lay-1/hand-over");

// Builds a layaway as the server sends it. It has no paid total: the client has to work that out
// from the payments.
QJsonObject layawayJson(const QString& id, const QJsonArray& payments = {})
{
    return { { "id", id }, { "shopId", "shop-1" }, { "customerId", "cust-1" }, { "customerName", "Rose" },
        { "totalAmount", 20000 }, { "status", "ACTIVE" }, { "payments", payments },
        { "createdAt", "2026-02-10T09:00:00Z" } };
}

// A layaway server that records the instalments it accepts on "lay-1".
struct Fixture
{
    // Declared before t, so it is built first and destroyed last, after the container whose
    // repository uses it.
    TemporaryDatabase database;
    TestContainer t;
    QJsonArray payments;
    // Applies only to accepted instalments; a refusal is answered without this delay.
    int paymentDelayMs = 0;
    // Any value other than 200 makes the server refuse the instalment without recording it.
    int paymentStatus = 200;

    explicit Fixture(bool online = true) : t(online)
    {
        LocalDatabase& local = database.open();
        t.signIn();
        connaitreLesBoutiques(local, { shop });
        enregistrerSynchronisationDesEpargnes(t.container);
        // The handler reads payments when the request comes in, so a GET shows the instalments
        // accepted so far. It holds a pointer to this fixture, which must therefore stay where it
        // was built.
        t.server.on("GET", listPath, [this](const RecordedRequest&) {
            return FakeResponse::json(QJsonArray { layawayJson("lay-1", payments) });
        });
        t.server.on("POST", paymentsPath, [this](const RecordedRequest& r) {
            if (paymentStatus != 200)
                return FakeResponse::json(QJsonObject { { "message", "Refusé" } }, paymentStatus);
            const QJsonObject body = r.json().toObject();
            // The paymentId chosen by the device becomes the id on the server's side, so both ends
            // name the instalment alike.
            payments.append(QJsonObject { { "id", body.value("paymentId") }, { "method", body.value("method") },
                { "amount", body.value("amount") }, { "recordedAt", "2026-03-02T08:00:00Z" } });
            return FakeResponse::json(layawayJson("lay-1", payments)).delayed(paymentDelayMs);
        });
        t.server.on("POST", handOverPath, [](const RecordedRequest&) { return FakeResponse::json(QJsonObject {}); });
    }
    LayawayRepository& repo() { return t.container.read(layawayRepositoryProvider); }
    SyncQueueService& queue() { return t.container.read(syncQueueServiceProvider); }
    std::optional<CachedSnapshot> snapshot()
    {
        // Reads the stored copy through a separate cache object, so the test sees what is in the
        // database and not what the repository returns.
        EntitySnapshotCache cache(database.helper(), t.clock);
        return await(cache.read(LayawayRepository::cacheKey(shop)));
    }
};

} // namespace

class TestLayawayRepository : public QObject
{
    Q_OBJECT
private slots:
    void instalmentTakenOfflineIsQueuedShownAndSentOnce()
    {
        // Follows one instalment from start to finish: recorded offline, added to the displayed
        // layaway, posted on reconnection, then read back from the stored copy.
        Fixture f;
        await(f.repo().listLayaways(shop)); // the device's copy
        f.t.connectivity.setOnline(false);
        const LayawayPayment taken = await(f.repo().recordPayment("lay-1", "ORANGE_MONEY", shop, 2500.5));
        QVERIFY(taken.pending);

        const QList<PendingOperation> queued = await(f.queue().pendingOperations(shop));
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].operationType, QStringLiteral("LAYAWAY_PAYMENT_RECORDED"));
        // The queued payload carries layawayId, which the posted body below no longer has, since
        // the path already names the layaway.
        QCOMPARE(queued[0].payload,
            (QJsonObject { { "layawayId", "lay-1" }, { "paymentId", taken.id }, { "method", "ORANGE_MONEY" },
                { "amount", 2500.5 } }));

        const QList<Layaway> offline = await(f.repo().listLayaways(shop));
        // The stored copy has no payments, so these 2500.5 come from the queued operation laid
        // over it.
        QCOMPARE(offline[0].paidAmount(), 2500.5);
        QVERIFY(offline[0].hasPendingPayments());
        QVERIFY(f.t.server.requestsTo("POST", paymentsPath).isEmpty());

        f.t.connectivity.setOnline(true);
        // Runs the sync step registered for layaways directly, without going through a whole
        // synchronisation.
        await((*f.t.container.read(syncStepsProvider).find("épargne"))(f.t.container));
        const QList<RecordedRequest> posted = f.t.server.requestsTo("POST", paymentsPath);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].json().toObject(),
            (QJsonObject { { "paymentId", taken.id }, { "method", "ORANGE_MONEY" }, { "amount", 2500.5 } }));
        // The server's answer is in the device's copy: offline, it is counted once and no longer waits.
        f.t.connectivity.setOnline(false);
        const QList<Layaway> after = await(f.repo().listLayaways(shop));
        // Two payments here would mean that the instalment is counted both from the server's
        // answer and from the queue.
        QCOMPARE(after[0].payments.size(), 1);
        QVERIFY(!after[0].hasPendingPayments());
    }

    void instalmentTakenDuringAPassGoesInThatPass()
    {
        Fixture f;
        // The slow answer keeps the first POST open long enough for a second instalment to be
        // recorded meanwhile.
        f.paymentDelayMs = 200;
        await(f.repo().recordPayment("lay-1", "CASH", shop, 1000));
        // No flush has been asked for yet: recording while online is enough to start a pass.
        QTRY_COMPARE(f.t.server.count("POST", paymentsPath), 1); // the first pass is on its way
        await(f.repo().recordPayment("lay-1", "CASH", shop, 2000));
        await(f.repo().flushPending());
        // Exactly two requests for two instalments: the second was not left behind and the first
        // was not sent again.
        QCOMPARE(f.t.server.count("POST", paymentsPath), 2);
        QVERIFY(await(f.queue().pendingOperations(shop)).isEmpty());
    }

    void actionsThatNeedTheNetworkSayWhyOffline_data()
    {
        // The number selects the branch in the test below: 0 opens, 1 hands over, and anything
        // else cancels.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("words");
        QTest::newRow("ouvrir") << 0 << "ouvrir une épargne";
        QTest::newRow("remettre") << 1 << "remettre la marchandise";
        QTest::newRow("rembourser") << 2 << "rembourser une épargne";
    }
    void actionsThatNeedTheNetworkSayWhyOffline()
    {
        QFETCH(int, action);
        QFETCH(QString, words);
        Fixture f(false);
        std::exception_ptr failure;
        if (action == 0)
            failure = failureOf(f.repo().openLayaway("cust-1", { { "p-1", 1.5 } }, shop));
        else if (action == 1)
            failure = failureOf(f.repo().handOver(std::nullopt, "lay-1", shop));
        else
            failure = failureOf(f.repo().cancel("lay-1", shop));
        QCOMPARE(messageOf(failure),
            "Impossible de " + words + " sans connexion. Les versements, eux, s'enregistrent hors ligne.");
        // The refusal comes from the device itself: not a single request reached the server.
        QCOMPARE(f.t.server.requests().size(), 0);
    }

    void handOverWaitsForEveryInstalment()
    {
        Fixture f;
        // The server refuses the instalment, so the money is known to the device alone when the
        // hand-over is attempted.
        f.paymentStatus = 409;
        await(f.repo().recordPayment("lay-1", "CASH", shop, 1000));
        const std::exception_ptr refused = failureOf(f.repo().handOver(QStringLiteral("till-1"), "lay-1", shop));
        QCOMPARE(messageOf(refused),
            QStringLiteral("Un versement de cette épargne n’est pas encore arrivé au serveur. Réessayez dans un "
                           "instant pour remettre la marchandise : sinon l’argent déjà encaissé ne serait pas pris "
                           "en compte."));
        // The hand-over stops before its own request, because the server would otherwise close the
        // layaway without the 1000 already taken.
        QCOMPARE(f.t.server.count("POST", handOverPath), 0);
        // Cancelling is held back for the same reason, with its own ending to the message.
        QCOMPARE(messageOf(failureOf(f.repo().cancel("lay-1", shop))).contains("instant pour rembourser :"), true);
    }

    void handOverCarriesTheTillOnlyWhenThereIsOne()
    {
        Fixture f;
        await(f.repo().handOver(QStringLiteral("till-1"), "lay-1", shop));
        await(f.repo().handOver(std::nullopt, "lay-1", shop));
        const QList<RecordedRequest> sent = f.t.server.requestsTo("POST", handOverPath);
        QCOMPARE(sent.size(), 2);
        const QJsonObject withTill = sent[0].json().toObject();
        const QJsonObject alone = sent[1].json().toObject();
        QCOMPARE(withTill.value("clientCashSessionId").toString(), QStringLiteral("till-1"));
        QVERIFY(!alone.contains("clientCashSessionId"));
        // Without a till the key is left out altogether, not sent as null.
        QCOMPARE(alone.keys(), QStringList { "clientSaleId" });
        // Two hand-overs must not share an identifier, even for the same layaway.
        QVERIFY(withTill.value("clientSaleId") != alone.value("clientSaleId"));
    }

    void malformedListLeavesTheKeptCopy()
    {
        Fixture f;
        await(f.repo().listLayaways(shop));
        QJsonObject broken = layawayJson("lay-2");
        // Only the second entry is damaged. The valid "lay-9" must not be kept either: the list is
        // accepted whole or not at all.
        broken.remove("totalAmount");
        f.t.server.on("GET", listPath, [broken](const RecordedRequest&) {
            return FakeResponse::json(QJsonArray { layawayJson("lay-9"), broken });
        });
        // The device is still online here, yet the caller receives the earlier copy instead of an
        // error.
        const QList<Layaway> read = await(f.repo().listLayaways(shop));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].id, QStringLiteral("lay-1"));
        QCOMPARE(f.snapshot()->payload.value("layaways").toArray().at(0).toObject().value("id").toString(),
            QStringLiteral("lay-1"));
        f.t.connectivity.setOnline(false);
        QCOMPARE(await(f.repo().listLayaways(shop))[0].id, QStringLiteral("lay-1"));
    }

    void offlineWithoutACopySaysSo()
    {
        Fixture f(false);
        QCOMPARE(messageOf(failureOf(f.repo().listLayaways(shop))),
            QStringLiteral("Aucune épargne enregistrée sur cet appareil. Connectez-vous une fois pour les charger."));
        // The direct read of the cache reports a missing copy as an empty optional, where
        // listLayaways fails with a message.
        QVERIFY(!await(f.repo().epargnesEnCache(shop)));
    }

    void paymentAnswerThatIsNotALayawayIsNotKept()
    {
        Fixture f;
        // Fills the stored copy first, so that there is something a bad answer could spoil.
        await(f.repo().listLayaways(shop));
        const QJsonObject before = f.snapshot()->payload;
        f.t.server.on("POST", paymentsPath, [](const RecordedRequest&) {
            // The status is a success but the body has only an id, too little to make a layaway.
            return FakeResponse::json(QJsonObject { { "id", "lay-1" } });
        });
        await(f.repo().recordPayment("lay-1", "CASH", shop, 500));
        await(f.repo().flushPending());
        QVERIFY(await(f.queue().pendingOperations(shop)).isEmpty()); // sent all the same
        // The instalment has left the queue, but the copy is exactly as it was: the answer's
        // "lay-1" did not replace the full one.
        QCOMPARE(f.snapshot()->payload, before);
    }

    void warmUpReadsTheLayaways()
    {
        Fixture f;
        // The warm-up step is found under "épargnes", in the plural, while the sync step used
        // above is found under "épargne".
        await((*f.t.container.read(cacheWarmStepsProvider).find("épargnes"))(f.t.container, shop));
        QVERIFY(f.snapshot());
    }
};

QUARNET_TEST(TestLayawayRepository)

} // namespace tst_layaway_repository

#include "tst_layaway_repository.moc"
