#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/data/inventory_repository.h"
#include "features/inventory/domain/guided_inventory_counting.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "platform/errors/app_errors.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <new>

namespace tst_guided_inventory_counting {

namespace {

const QString kShop = QStringLiteral("shop-1");
const QString kRayon = QStringLiteral("Épicerie");

QJsonObject produitJson(const QString& id, double stock)
{
    return QJsonObject { { "id", id }, { "shopId", kShop }, { "name", id }, { "salePrice", 1000 },
        { "currency", "XAF" }, { "currentStock", stock }, { "active", true }, { "unitOfMeasure", "PIECE" },
        { "category", kRayon } };
}

Product produit(const QString& id, double stock)
{
    return Product::fromJson(produitJson(id, stock));
}

// A kit of 20 cigarettes a pack, 120 cigarettes on hand: 6 packs.
Product paquet()
{
    QJsonObject json = produitJson("cig", 0);
    json.insert("composed", true);
    json.insert("parts",
        QJsonArray { QJsonObject { { "id", "cig-1" }, { "productId", "cig" }, { "name", "Cigarette" },
            { "salePrice", 100 }, { "quantityPerUnit", 20 }, { "currentStock", 120 }, { "active", true } } });
    return Product::fromJson(json);
}

// The guided inventory of "Épicerie" on a device whose sending fails, so that every count stays queued.
struct Fixture : SignedInFixture
{
    Fixture() : SignedInFixture(true)
    {
        Shop shop = deLOrganisation(boutiqueNommee(kShop, QStringLiteral("Boutique Akwa")));
        shop.timeZone = QStringLiteral("Africa/Douala");
        await(t.container.read(shopRepositoryProvider).applyRemoteShops("org-1", { shop }));
        const QList<Product> products { produit("riz", 20), produit("sel", 5), paquet() };
        CatalogRepository& catalog = t.container.read(catalogRepositoryProvider);
        await(catalog.applyRemoteProducts(kShop, products));
        await(catalog.applyRemoteParts(kShop, paquet().parts));
        t.server.on("POST", "/api/shops/shop-1/stock/*", FakeResponse::json(QJsonObject {}, 500));
        inventaire.setCatalogue(await(t.container.read(catalogRepositoryProvider).localProducts(kShop)), {});
        inventaire.openRayon(kRayon);
    }

    QList<QJsonObject> queued()
    {
        QList<QJsonObject> payloads;
        for (const PendingOperation& op : await(t.container.read(syncQueueServiceProvider).pendingOperations()))
            payloads.append(op.payload);
        return payloads;
    }
    QList<CountProgressEntry> progress()
    {
        return await(t.container.read(inventoryRepositoryProvider).countProgressForCategory(kShop, kRayon));
    }
    const Product& find(const QString& id) { return *inventaire.find(id); }

    GuidedInventory inventaire;
    GuidedInventoryCounting counting { t.container, kShop, inventaire };
};

} // namespace

// The guided inventory's counting without its screen: what is queued, kept and marked counted.
class TestGuidedInventoryCounting : public QObject
{
    Q_OBJECT
private slots:
    void aCountIsQueuedKeptAndMarked()
    {
        Fixture f;
        QSignalSpy moved(&f.counting, &GuidedInventoryCounting::syncCountsChanged);
        const CountOutcome outcome = await(f.counting.recordCount(f.find("riz"), 17));
        QVERIFY(outcome.recorded);
        QVERIFY(!outcome.message);
        QVERIFY(f.inventaire.isCounted("riz"));
        QVERIFY(!f.inventaire.isCounted("sel"));
        const QList<QJsonObject> payloads = f.queued();
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().value("countedQuantity").toDouble(), 17.0);
        const QList<CountProgressEntry> kept = f.progress();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().countedQuantity, 17.0);
        // Sent after it (refused by the server): the waiting movements counted again, the state told.
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), quarnetWaitCeilingMs);
        QCOMPARE(f.inventaire.pending() + f.inventaire.refusedMovements(), 1);
    }

    void aKitIsCountedInCompleteUnitsAndItsPartsFollow()
    {
        Fixture f;
        QVERIFY(f.inventaire.find("cig"));
        const CountOutcome outcome = await(f.counting.recordCompleteUnits(f.find("cig"), 4));
        QVERIFY(outcome.recorded);
        const QList<QJsonObject> payloads = f.queued();
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().value("kind").toString(), QString("COMPOSED_ADJUSTMENT"));
        QCOMPARE(payloads.first().value("countedCompleteUnits").toDouble(), 4.0);
        QVERIFY(f.inventaire.isCounted("cig"));
        // The device's copy reads the parts as the count left them.
        await(f.counting.relireDuCache("cig"));
        QCOMPARE(f.find("cig").parts.size(), 1);
        QCOMPARE(f.find("cig").parts.first().currentStock, 80.0);
        QCOMPARE(f.find("cig").stockOnHand(), 4.0);
    }

    void aSerialCountIsKeptAsTheRayonsProgress()
    {
        Fixture f;
        const CountOutcome outcome = await(f.counting.keepSerialCount(f.find("sel"), 3, 5));
        QVERIFY(outcome.recorded);
        QVERIFY(f.inventaire.isCounted("sel"));
        const QList<CountProgressEntry> kept = f.progress();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().countedQuantity, 3.0);
        QCOMPARE(kept.first().systemQuantity, 5.0);
    }

    void anOnlineCorrectionSaysWhyItFailed()
    {
        Fixture f;
        const auto refused = []() -> QCoro::Task<> {
            throw StateError(QStringLiteral("Ce stock a changé."));
            co_return;
        };
        QCOMPARE(await(f.counting.correctOnline(refused())), std::optional<QString>("Ce stock a changé."));
        const auto failed = []() -> QCoro::Task<> {
            throw std::runtime_error("réseau");
            co_return;
        };
        QCOMPARE(await(f.counting.correctOnline(failed())),
            std::optional<QString>("Impossible de corriger ce stock. Réessayez."));
        const auto done = []() -> QCoro::Task<> { co_return; };
        QCOMPARE(await(f.counting.correctOnline(done())), std::optional<QString>());
    }

    // The screen, and its model with it, may close while the counts are read again: the reads run on and
    // nothing of the gone model is touched.
    void theModelMayGoWhileItCountsAgain()
    {
        Fixture f;
        await(f.counting.recordCount(f.find("riz"), 17));
        // Made in a place of its own, so that its memory can be scribbled over once gone: a read of the gone
        // model then fails every time.
        alignas(GuidedInventoryCounting) std::byte place[sizeof(GuidedInventoryCounting)];
        auto* model = new (place) GuidedInventoryCounting(f.t.container, kShop, f.inventaire);
        int moved = 0;
        QObject::connect(model, &GuidedInventoryCounting::syncCountsChanged, [&moved] { ++moved; });
        QCoro::Task<> counting = model->refreshSyncCounts();
        // On a busy machine the read may already be done, and told, before the model goes.
        const int whileAlive = moved;
        model->~GuidedInventoryCounting();
        std::memset(place, 0xff, sizeof place);
        await(std::move(counting));
        QCOMPARE(moved, whileAlive);
    }
};

QUARNET_GUILESS_TEST(TestGuidedInventoryCounting)

} // namespace tst_guided_inventory_counting

#include "tst_guided_inventory_counting.moc"
