/*
 * Runs the savings repository against a fake server that remembers what it accepts, and follows
 * entries through the three places they can be: the sync queue, the snapshot on the device and the
 * server. Entries go in through enregistrer, leave on a flush or ahead of an overview read, and
 * come back through vue or vueEnCache. The fixture's accepted list is the shared state: the POST
 * handler fills it and the GET handler computes its answer from it, so an entry sent twice appears
 * twice. Tests switch connectivity and move the clock by hand, which decides when an entry can
 * leave and how long it has waited.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "features/savings/data/savings_providers.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_epargne_repository {

namespace {

const QString shop = QStringLiteral("shop-1");
// Repeats the shop id above; if only one of the two changes, the handlers no longer match the
// requests made for the shop.
const QString savingsPath = QStringLiteral("/api/shops/shop-1/savings");

// A savings server that keeps what it accepts and answers the overview with it.
struct Fixture : SignedInFixture
{
    // Newest first, since POST prepends. Tests may also append a row directly, to stand for a
    // movement the server already knew.
    QJsonArray accepted;
    // Read at each POST, so a test can set it after construction; a non-zero value keeps a send in
    // flight long enough to act during it.
    int postDelayMs = 0;

    explicit Fixture(bool online = true) : SignedInFixture(online)
    {
        connaitreLesBoutiques(database.open(), { shop });
        // Both handlers capture this, so the fixture must stay at the same address for as long as
        // the server can answer.
        t.server.on("POST", savingsPath, [this](const RecordedRequest& r) {
            QJsonObject m = r.json().toObject();
            // Numbered from the rows already held: the first POST gets srv-1, the next srv-2.
            // Nothing is removed from the list, so the ids do not repeat.
            m.insert("id", QString("srv-" + QString::number(accepted.size() + 1)));
            m.insert("currency", "XAF");
            m.insert("recordedAt", "2026-03-02T08:00:00Z");
            // Stored before the delayed answer leaves, so for that delay the server has the entry
            // while the device does not know it yet.
            accepted.prepend(m);
            return FakeResponse::json(m).delayed(postDelayMs);
        });
        t.server.on("GET", savingsPath, [this](const RecordedRequest&) {
            // Sums amounts whatever their direction and reports them under one institution, so
            // this answer fits only tests that send contributions to a single place.
            double total = 0;
            for (const QJsonValue& m : std::as_const(accepted))
                total += m.toObject().value("amount").toDouble();
            QJsonArray balances;
            if (!accepted.isEmpty())
                balances.append(QJsonObject { { "institution", "Tontine" }, { "contributed", total },
                    { "withdrawn", 0 }, { "lastAt", "2026-03-02T08:00:00Z" }, { "count", accepted.size() } });
            return FakeResponse::json(QJsonObject { { "balances", balances }, { "recent", accepted } });
        });
    }
    EpargneRepository& repo() { return t.container.read(epargneRepositoryProvider); }
    SyncQueueService& queue() { return t.container.read(syncQueueServiceProvider); }
    // Payloads still waiting for the shop, in the order the queue returns them; tests compare them
    // by index.
    QList<QJsonObject> payloads()
    {
        QList<QJsonObject> out;
        for (const PendingOperation& op : await(queue().pendingOperations(shop)))
            out << op.payload;
        return out;
    }
    QList<QJsonObject> posted() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest& r : t.server.requestsTo("POST", savingsPath))
            out << r.json().toObject();
        return out;
    }
    // Writes an overview straight to the cache under the repository's own key and in the wrapper
    // it reads, without a request.
    void keepSnapshot(const QJsonObject& overview)
    {
        EntitySnapshotCache cache(database.helper(), t.clock);
        await(cache.save(EpargneRepository::cleDuCache(shop), QJsonObject { { "overview", overview } }));
    }
};

// The payload without its device-made identifier, which must be there.
QJsonObject sansId(QJsonObject payload)
{
    // A missing identifier gives an object that matches no expected payload, so the comparison
    // fails instead of passing unnoticed.
    if (payload.value("clientEntryId").toString().isEmpty())
        return QJsonObject { { "clientEntryId", "manquant" } };
    payload.remove("clientEntryId");
    return payload;
}

} // namespace

class TestEpargneRepository : public QObject
{
    Q_OBJECT
private slots:
    void offlineEntriesAreQueuedAsTypedThenSentOnceEachWithTheirWait()
    {
        Fixture f(false);
        // An empty overview still counts as a copy: queued entries are laid over it, and later the
        // server's answers are merged into it.
        f.keepSnapshot(QJsonObject {});
        // The name is trimmed and its inner spaces collapsed, and a blank note becomes null. Both
        // flags are true here, yet the payload says fromTill false: an opening balance does not
        // come out of the till.
        await(f.repo().enregistrer(shop, SensEpargne::cotisation, "  Tontine   Mama ", 5000, "   ", true, true));
        await(f.repo().enregistrer(shop, SensEpargne::retrait, "tontine mama", 1500.5, " réassort ", false, false));
        // The last flag is refused on a withdrawal before anything is queued, which is why three
        // operations are counted below and not four.
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, await(f.repo().enregistrer(shop, SensEpargne::retrait, "Tontine", 10, "", false, true)));
        // Queued by an older version of the application: no till flag.
        await(f.queue().enqueue(EpargneRepository::typeDOperation,
            QJsonObject { { "clientEntryId", "old-1" }, { "direction", "CONTRIBUTION" }, { "institution", "Banque" },
                { "amount", 100 }, { "note", QJsonValue() } },
            shop));

        const QList<QJsonObject> queued = f.payloads();
        QCOMPARE(queued.size(), 3);
        QCOMPARE(sansId(queued[0]),
            (QJsonObject { { "direction", "CONTRIBUTION" }, { "institution", "Tontine Mama" }, { "amount", 5000 },
                { "note", QJsonValue() }, { "fromTill", false }, { "openingBalance", true } }));
        QCOMPARE(sansId(queued[1]),
            (QJsonObject { { "direction", "WITHDRAWAL" }, { "institution", "tontine mama" }, { "amount", 1500.5 },
                { "note", "réassort" }, { "fromTill", false } }));

        // Shown at once from the device, counted in one balance, the latest name kept.
        const std::optional<VueEpargne> shown = await(f.repo().vueEnCache(shop));
        QVERIFY(shown);
        QCOMPARE(shown->recent.size(), 3);
        QVERIFY(shown->recent[0].enAttente);
        QVERIFY(shown->recent.last().fromTill); // the old entry without the flag
        // "Tontine Mama" and "tontine mama" share one key and so one balance; "Banque" is the
        // second.
        QCOMPARE(shown->balances.size(), 2);
        QCOMPARE(shown->totalPlace(), 5000 - 1500.5 + 100);
        QVERIFY(f.t.server.requestsTo("POST", savingsPath).isEmpty());

        // 90,000 ms become the queuedSeconds of 90 in the bodies. The clock has to move before the
        // flush, because the wait is worked out when the entry is sent.
        f.t.clock.advance(90'000);
        f.t.connectivity.setOnline(true);
        await(f.repo().flushPending());
        const QList<QJsonObject> bodies = f.posted();
        QCOMPARE(bodies.size(), 3);
        // The null note of the queued payload is left out of the body, and the wait is added.
        QCOMPARE(sansId(bodies[0]),
            (QJsonObject { { "direction", "CONTRIBUTION" }, { "institution", "Tontine Mama" }, { "amount", 5000 },
                { "fromTill", false }, { "openingBalance", true }, { "queuedSeconds", 90 } }));
        QCOMPARE(sansId(bodies[1]),
            (QJsonObject { { "direction", "WITHDRAWAL" }, { "institution", "tontine mama" }, { "amount", 1500.5 },
                { "note", "réassort" }, { "fromTill", false }, { "queuedSeconds", 90 } }));
        // The flag missing from the stored payload is filled in as true when it is sent.
        QCOMPARE(bodies[2].value("fromTill"), QJsonValue(true));
        QVERIFY(!bodies[2].contains("note"));
        QVERIFY(!bodies[2].contains("openingBalance"));
        // The identifier is made once, when the entry is queued, and travels unchanged, so a
        // queued entry and its request can be matched.
        QCOMPARE(bodies[0].value("clientEntryId"), queued[0].value("clientEntryId"));

        // Sent: no longer queued, and the snapshot holds the server's answers once each.
        await(f.repo().flushPending());
        QCOMPARE(f.posted().size(), 3);
        const std::optional<VueEpargne> after = await(f.repo().vueEnCache(shop));
        QCOMPARE(after->recent.size(), 3);
        QVERIFY(!after->recent[0].enAttente);
        // The GET handler would have added everything up to 6600.5, so 3599.5 shows that the copy
        // was built by merging each POST answer with its direction.
        QCOMPARE(after->totalPlace(), 5000 - 1500.5 + 100);
    }

    void anEntryQueuedDuringAPassGoesInThatPass()
    {
        Fixture f;
        f.postDelayMs = 300;
        int ticks = 0;
        QObject context;
        f.t.container.listen<int>(syncTickProvider, &context, [&](const int&, const int&) { ++ticks; });
        await(f.repo().enregistrer(shop, SensEpargne::cotisation, "Tontine", 1000, "", true, false));
        QTRY_COMPARE(f.t.server.count("POST", savingsPath), 1); // the first is on its way
        await(f.repo().enregistrer(shop, SensEpargne::cotisation, "Tontine", 2000, "", true, false));
        // The pass in flight is the one the coordinator gets; it ends with both sent.
        await(f.repo().flushPending());
        // Two and not three: the entry already in flight is not sent again when the second joins
        // the pass.
        QCOMPARE(f.t.server.count("POST", savingsPath), 2);
        QVERIFY(await(f.queue().pendingOperations(shop)).isEmpty());
        // Polled, because the tick may arrive after flushPending has returned; only its arrival
        // matters, not how many there are.
        QTRY_VERIFY(ticks >= 1);
    }

    void theOverviewWaitsForTheSendSoItsAnswerHoldsTheEntryOnce()
    {
        Fixture f;
        // The server holds the entry during these 300 ms while the queue still lists it. An
        // overview read in that window would show it twice, once from each side.
        f.postDelayMs = 300;
        await(f.repo().enregistrer(shop, SensEpargne::cotisation, "Tontine", 1000, "", true, false));
        const VueEpargne vue = await(f.repo().vue(shop));
        QCOMPARE(vue.recent.size(), 1);
        QVERIFY(!vue.recent[0].enAttente);
        QCOMPARE(vue.totalPlace(), 1000.0);
        // The order of the requests is the proof: the send comes first and the read last.
        const QList<RecordedRequest> requests = f.t.server.requests();
        QCOMPARE(requests.first().method, QString("POST"));
        QCOMPARE(requests.last().method, QString("GET"));
    }

    void theCoordinatorAndTheWarmerReachTheSavings()
    {
        Fixture f(false);
        enregistrerLesEnvoisDEpargne(f.t.container);
        await(f.repo().enregistrer(shop, SensEpargne::cotisation, "Tontine", 1000, "", true, false));
        f.t.connectivity.setOnline(true);
        // Looks the step up by name and hands it the container, so registering it under another
        // name breaks this test.
        await((*f.t.container.read(syncStepsProvider).find("cotisations"))(f.t.container));
        QCOMPARE(f.t.server.count("POST", savingsPath), 1);
        QVERIFY(f.t.container.read(cacheWarmStepsProvider).find("cotisations"));
    }

    void readsFallBackToTheDeviceAndNeverLoseItsCopy()
    {
        Fixture f(false);
        // With neither network nor copy, vue fails with a message meant for the user, while
        // vueEnCache returns nothing rather than an empty overview.
        const std::exception_ptr nothing = failureOf(f.repo().vue(shop));
        QCOMPARE(messageOf(nothing),
            QString("Vos cotisations ne sont pas encore gardées sur cet appareil. Connectez-vous une fois pour les "
                    "charger."));
        QVERIFY(!await(f.repo().vueEnCache(shop)));

        f.t.connectivity.setOnline(true);
        f.accepted.append(QJsonObject { { "id", "m1" }, { "institution", "Tontine" }, { "amount", 700 },
            { "recordedAt", "2026-03-02T08:00:00Z" } });
        QCOMPARE(await(f.repo().vue(shop)).recent.size(), 1);

        // A malformed answer: the last good copy answers and stays.
        f.t.server.on("GET", savingsPath, FakeResponse::json(QJsonObject { { "recent", QJsonArray { 1 } } }));
        // The number in "recent", where an object is expected, makes the answer unreadable. The
        // first check covers the fallback, the second that the stored copy was not overwritten.
        QCOMPARE(await(f.repo().vue(shop)).recent.size(), 1);
        QCOMPARE(await(f.repo().vueEnCache(shop))->recent.size(), 1);
    }

    void cancellingNeedsTheNetworkAndUpdatesTheCopy()
    {
        Fixture f;
        f.accepted.append(QJsonObject { { "id", "m1" }, { "institution", "Tontine" }, { "amount", 700 },
            { "recordedAt", "2026-03-02T08:00:00Z" } });
        // Loads the snapshot first, since the cancellation is merged into the copy on the device.
        await(f.repo().vue(shop));
        f.t.server.on("POST", savingsPath + "/m1/cancel",
            FakeResponse::json(QJsonObject { { "id", "m1" }, { "institution", "Tontine" }, { "amount", 700 },
                { "recordedAt", "2026-03-02T08:00:00Z" }, { "cancelled", true } }));

        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(f.repo().annuler(shop, "m1"))), QString("Impossible d’annuler sans connexion."));
        f.t.connectivity.setOnline(true);
        await(f.repo().annuler(shop, "m1"));
        const std::optional<VueEpargne> after = await(f.repo().vueEnCache(shop));
        QVERIFY(after->recent[0].cancelled);
        // The movement was the only one of its institution, so the count falls from 1 to 0 and the
        // balance leaves the list.
        QVERIFY(after->balances.isEmpty());

        f.t.server.on(
            "POST", savingsPath + "/m1/cancel", FakeResponse::json(QJsonObject { { "message", "Déjà annulé." } }, 409));
        const std::exception_ptr refused = failureOf(f.repo().annuler(shop, "m1"));
        // A refusal by the server keeps its own type, HttpError, so a caller can tell it from
        // being offline.
        QVERIFY_THROWS_EXCEPTION(HttpError, std::rethrow_exception(refused));
    }
};

QUARNET_GUILESS_TEST(TestEpargneRepository)

} // namespace tst_epargne_repository

#include "tst_epargne_repository.moc"
