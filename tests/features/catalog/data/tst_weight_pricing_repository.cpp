/*
 * Checks how weight rates, item weights and price adjustments travel between the repositories, the
 * fake server and the snapshot cache on the device. Reads made online leave a copy that serves
 * later reads offline, and the writes tested here drop the copies they make stale. Tests that
 * expect a copy to disappear therefore read the lists first, to be sure there was one.
 * Connectivity is switched within a test, and each refused call is recognised by its exact
 * message.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/price_adjustment_repository.h"
#include "features/catalog/data/weight_pricing_repository.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_weight_pricing_repository {

namespace {

const QString base = QStringLiteral("/api/shops/s1/weight-pricing");

// A fresh database, server and cache for each test, with one rate and an empty list of items ready
// to be read. The cache is built from the database helper before the body opens the database, and
// the repository comes last because it takes both the API client and the cache.
struct Fixture
{
    TemporaryDatabase db;
    TestContainer t;
    EntitySnapshotCache cache;
    std::unique_ptr<WeightPricingRepository> repo;

    Fixture() : cache(db.helper(), t.clock)
    {
        db.open();
        repo = std::make_unique<WeightPricingRepository>(t.container.read(apiClientProvider), cache, t.clock);
        t.server.on("GET", base + "/rates",
            FakeResponse::json(
                QJsonArray { QJsonObject { { "id", "r1" }, { "name", "Or" }, { "pricePerGram", 25000 } } }));
        t.server.on("GET", base + "/items", FakeResponse::json(QJsonArray {}));
    }
    // Tells whether a snapshot is stored under the key, which is how the tests see that a write
    // has dropped it.
    bool cached(const QString& key) { return await(cache.read(key)).has_value(); }
};

// Builds items with distinct ids, p0, p1 and so on, all on the rate r1. A count of 0 gives an
// empty list.
QList<WeightItem> items(int count)
{
    QList<WeightItem> out;
    for (int i = 0; i < count; ++i)
        out.append(WeightItem { QStringLiteral("p%1").arg(i), std::nullopt, 1.5, QStringLiteral("r1") });
    return out;
}

} // namespace

class TestWeightPricingRepository : public QObject
{
    Q_OBJECT
private slots:
    void readsFallBackToTheDeviceCopy()
    {
        Fixture f;
        // Offline before any successful read there is no copy to fall back on, so each list fails
        // with its own message.
        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(f.repo->listRates("s1"))),
            QStringLiteral("Hors ligne : les tarifs au poids n’ont pas encore été chargés sur ce téléphone. Ouvrez cet "
                           "écran une fois avec du réseau."));
        QCOMPARE(messageOf(failureOf(f.repo->listItems("s1"))),
            QStringLiteral(
                "Hors ligne : les poids des pièces n’ont pas encore été chargés sur ce téléphone. Ouvrez cet "
                "écran une fois avec du réseau."));
        f.t.connectivity.setOnline(true);
        // This online read is what stores the copy; the same call offline must then return the
        // rate with its price of 25000.
        QCOMPARE(await(f.repo->listRates("s1")).first().name, QStringLiteral("Or"));
        f.t.connectivity.setOnline(false);
        QCOMPARE(await(f.repo->listRates("s1")).first().pricePerGram, 25000.0);
    }

    void weightsAreSavedInSlicesOf500()
    {
        Fixture f;
        f.t.server.on("PUT", base + "/items", FakeResponse::empty());
        // Both lists are read first so that their snapshots exist. Without this the two checks
        // that they are gone would pass even if assign() left the cache alone.
        await(f.repo->listRates("s1"));
        await(f.repo->listItems("s1"));
        f.t.clock.advance(1000);
        await(f.repo->assign(items(1200), "s1"));
        QList<int> sizes;
        for (const RecordedRequest& r : f.t.server.requestsTo("PUT", base + "/items"))
            sizes << int(r.json().toObject().value("items").toArray().size());
        // 1200 items go out as 500 + 500 + 200: the last slice holds the remainder and is not
        // padded.
        QCOMPARE(sizes, (QList<int> { 500, 500, 200 }));
        QVERIFY(!f.cached("weight-rates:s1"));
        QVERIFY(!f.cached("weight-items:s1"));

        f.t.connectivity.setOnline(false);
        await(f.repo->assign({}, "s1")); // nothing to save: no check, no request
        // A single item is enough to be refused offline, whereas the empty list above went
        // through.
        QCOMPARE(messageOf(failureOf(f.repo->assign(items(1), "s1"))),
            QStringLiteral("Hors ligne : impossible d'enregistrer les poids."));
    }

    void repriceDryRunChangesNothing_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("aperçu") << true;
        QTest::newRow("pour de bon") << false;
    }
    void repriceDryRunChangesNothing()
    {
        QFETCH(bool, dryRun);
        Fixture f;
        const QString path = base + "/rates/r1/reprice";
        f.t.server.on("POST", path,
            FakeResponse::json(QJsonObject { { "considered", 3 }, { "changed", 2 }, { "failed", 1 },
                { "problems", QJsonArray { "Bague sans poids" } } }));
        // Fills the rates snapshot, so that its presence at the end says something about
        // reprice().
        await(f.repo->listRates("s1"));
        const RepriceResult result = await(f.repo->reprice("r1", "s1", dryRun));
        QCOMPARE(result.problems, QStringList { "Bague sans poids" });
        const RecordedRequest sent = f.t.server.requestsTo("POST", path).first();
        // The choice between preview and real run travels in the query string, and the body stays
        // empty.
        QCOMPARE(sent.query.queryItemValue("dryRun"), dryRun ? QStringLiteral("true") : QStringLiteral("false"));
        QVERIFY(sent.body.isEmpty());
        // A preview must keep the snapshot and a real run must drop it, so the expected presence
        // is equal to dryRun in both cases.
        QCOMPARE(f.cached("weight-rates:s1"), dryRun);
    }

    void rateBodyAndOfflineWrites()
    {
        Fixture f;
        // Echoes the rate as received with an id added, which lets the test check both the body
        // sent and the object read back.
        f.t.server.on("POST", base + "/rates", [](const RecordedRequest& r) {
            QJsonObject rate = r.json().toObject();
            rate.insert("id", "r9");
            return FakeResponse::json(rate, 201);
        });
        // A fee value of 50 is given together with the type none: the body must carry 0, so that
        // no leftover amount is sent for a fee that does not apply.
        const WeightRate created = await(f.repo->createRate("s1", "Argent", 900, MakingFeeType::none, 50, 100));
        QCOMPARE(created.id, QStringLiteral("r9"));
        QCOMPARE(f.t.server.requestsTo("POST", base + "/rates").first().json().toObject(),
            (QJsonObject { { "name", "Argent" }, { "pricePerGram", 900 }, { "makingFeeType", "NONE" },
                { "makingFeeValue", 0 }, { "roundingStep", 100 } }));
        // Changing a rate, deleting it and removing a weight each fail offline with a message
        // naming the action.
        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(f.repo->updateRate("r9", "s1", "Argent", 950, MakingFeeType::fixed, 500, 100))),
            QStringLiteral("Hors ligne : impossible de modifier ce tarif."));
        QCOMPARE(messageOf(failureOf(f.repo->deleteRate("r9", "s1"))),
            QStringLiteral("Hors ligne : impossible de supprimer ce tarif."));
        QCOMPARE(messageOf(failureOf(f.repo->unassign("p1", "s1"))),
            QStringLiteral("Hors ligne : impossible de retirer ce poids."));
    }

    void weightPricingSwitchStaysOnTheDevice()
    {
        Fixture f;
        // The switch is kept in the snapshot cache, shop by shop: it is off until set, turning it
        // on for s1 leaves s2 off, and it can be turned off again. The request count of 0 at the
        // end shows that the server is not involved.
        PrixAuPoidsReglage reglage(f.cache);
        QVERIFY(!await(reglage.actif("s1")));
        await(reglage.definir("s1", true));
        QVERIFY(await(reglage.actif("s1")));
        QVERIFY(!await(reglage.actif("s2")));
        await(reglage.definir("s1", false));
        QVERIFY(!await(reglage.actif("s1")));
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void bulkPricePreviewThenApply()
    {
        Fixture f;
        const QString path = QStringLiteral("/api/shops/s1/price-adjustments");
        // Preview and real change share one address. The answer is the same for both calls,
        // because what matters here is the body sent.
        f.t.server.on(
            "POST", path, FakeResponse::json(QJsonObject { { "applied", false }, { "changes", QJsonArray {} } }));
        PriceAdjustmentRepository prices(f.t.container.read(apiClientProvider));
        PriceAdjustmentRequest request;
        request.mode = PriceAdjustmentMode::amount;
        request.value = 50;
        request.target = PriceAdjustmentTarget::both;
        request.roundingStep = 25;
        await(prices.preview("s1", request));
        await(prices.apply("s1", request));
        const QList<RecordedRequest> sent = f.t.server.requestsTo("POST", path);
        QCOMPARE(sent.size(), 2);
        // The two bodies must be equal except for dryRun, so one expected object serves twice with
        // that key changed in between.
        QJsonObject body { { "mode", "AMOUNT" }, { "value", 50 }, { "target", "BOTH" }, { "roundingStep", 25 },
            { "dryRun", true } };
        QCOMPARE(sent.at(0).json().toObject(), body);
        body.insert("dryRun", false);
        QCOMPARE(sent.at(1).json().toObject(), body);

        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(prices.preview("s1", request))),
            QStringLiteral("Hors ligne : impossible de voir l’aperçu des nouveaux prix."));
        QCOMPARE(messageOf(failureOf(prices.apply("s1", request))),
            QStringLiteral("Hors ligne : impossible de changer les prix."));
        f.t.connectivity.setOnline(true);
        // The answer is valid JSON but an array where an object is expected: apply() must report a
        // failure instead of an empty success.
        f.t.server.on("POST", path, FakeResponse::json(QJsonArray {}));
        QVERIFY(failureOf(prices.apply("s1", request)));
    }
};

QUARNET_GUILESS_TEST(TestWeightPricingRepository)

} // namespace tst_weight_pricing_repository

#include "tst_weight_pricing_repository.moc"
