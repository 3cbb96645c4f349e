/*
 * Feeds small pasted tables to an ImportDeProduits and checks what reaches the fake server or,
 * offline, the local queue of pending operations. The online tests read the recorded requests back
 * as products and variant declarations, while the offline ones read the queued payloads. An import
 * hands back a result on success and nothing on failure, in which case erreur() holds the message.
 * Several tests call importer again on the same object, because it remembers what it has already
 * created and must resume from there. The names already in the catalogue have to be given through
 * connaitre() before an import can go through.
 */
#include "catalog_fixture.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/import_de_produits.h"
#include "features/catalog/data/weight_pricing_repository.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>

namespace tst_import_de_produits {

namespace {

const QString kProducts = QStringLiteral("/api/shops/s1/products");

// Accepts a bulk creation whole: each product sent comes back with the fields the server would
// add, as one result with status 201, in the order of the request. A product sent without
// initialStock gets a currentStock of 0.
FakeResponse acceptBulk(const RecordedRequest& r)
{
    QJsonArray results;
    for (const QJsonValue& p : r.json().toObject().value("products").toArray()) {
        QJsonObject product = p.toObject();
        product.insert("shopId", "s1");
        product.insert("currency", "XAF");
        product.insert("currentStock", product.value("initialStock").toDouble());
        results.append(QJsonObject { { "id", product.value("id") }, { "status", 201 }, { "product", product } });
    }
    return FakeResponse::json(QJsonObject { { "results", results } });
}

// The server's variants for a declaration: those it was sent, with their product.
FakeResponse acceptVariants(const RecordedRequest& r)
{
    QJsonArray variants;
    for (const QJsonValue& v : r.json().toObject().value("variants").toArray()) {
        QJsonObject variant = v.toObject();
        // In "/api/shops/s1/products/<id>/variants" the leading slash makes section 0 empty, so
        // section 5 is the product's id.
        variant.insert("productId", r.path.section('/', 5, 5));
        // A variant sent without a price comes back with 12000, the product price of the kBagues
        // table; one sent with 13000 keeps it.
        variant.insert("salePrice", variant.value("salePrice").toDouble(12000));
        variant.insert("currency", "XAF");
        variants.append(variant);
    }
    return FakeResponse::json(variants, 201);
}

// The catalogue's writes: creations alone or in bulk, and variant declarations as `variants` answers.
FakeApiServer::Handler catalogue(FakeApiServer::Handler variants)
{
    // The handler given is captured by value, since the returned function runs long after this
    // call has ended.
    return [variants](const RecordedRequest& r) {
        // One wildcard route receives both kinds of address, so the ending tells bulk creations
        // from variant declarations.
        if (r.path.endsWith("/bulk"))
            return acceptBulk(r);
        return variants(r);
    };
}

// The catalogue test base with what an import needs on top: a snapshot cache, the weights
// repository and an import that already knows the name Sel. The members are declared in the order
// they depend on each other, so they are destroyed the other way round: run, then weights, then
// cache.
struct Fixture : CatalogueDeTest
{
    EntitySnapshotCache cache;
    std::unique_ptr<WeightPricingRepository> weights;
    std::unique_ptr<ImportDeProduits> run;

    explicit Fixture(bool online) : CatalogueDeTest(online), cache(db.helper(), t.clock)
    {
        weights = std::make_unique<WeightPricingRepository>(t.container.read(apiClientProvider), cache, t.clock);
        run = std::make_unique<ImportDeProduits>(*repo, *weights, u"s1"_qs);
        // Without this call the import would refuse to start. Sel is the one name treated as
        // already in the catalogue.
        run->connaitre({ u"Sel"_qs }, {});
        t.server.on("POST", kProducts + "/*", catalogue(acceptVariants));
        // A creation sent alone is echoed in the same way as one line of a bulk answer, so a test
        // need not care which route the import picks.
        t.server.on("POST", kProducts, [](const RecordedRequest& r) {
            QJsonObject product = r.json().toObject();
            product.insert("shopId", "s1");
            product.insert("currency", "XAF");
            product.insert("currentStock", product.value("initialStock").toDouble());
            return FakeResponse::json(product, 201);
        });
    }

    // Parses the text anew on each call, so two imports of the same text start from equal but
    // separate tables. The date is fixed to keep the outcome independent of the day the test runs.
    ContexteDesLignes lignes(const QString& text) const
    {
        const ImportTable table = parseImportText(text);
        return { table, table.columns, {}, {}, QDate(2027, 1, 1) };
    }
    // The products sent to the server, alone or in bulk.
    QList<QJsonObject> created()
    {
        // Products sent alone come first, then those sent in bulk, so the order is not the sending
        // order when both routes are used. Requests from all attempts are counted, which is how a
        // product created twice would show up.
        QList<QJsonObject> products;
        for (const RecordedRequest& r : t.server.requestsTo("POST", kProducts))
            products.append(r.json().toObject());
        for (const RecordedRequest& r : t.server.requestsTo("POST", kProducts + "/bulk"))
            for (const QJsonValue& p : r.json().toObject().value("products").toArray())
                products.append(p.toObject());
        return products;
    }
    QStringList createdNames()
    {
        return valeursDe(created(), [](const QJsonObject& p) -> QString { return p.value("name").toString(); });
    }
};

// Three rows share the name Bague and differ by size, so they make one product with three
// variants. "12 000" must be read as 12000 despite the space. The third ring has another price,
// and Sel is there to be ignored.
const QString kBagues
    = u"Nom;Taille;Prix;Stock\nBague;50;12 000;2\nBague;52;12 000;3\nBague;54;13 000;1\nSel;;100;1"_qs;

} // namespace

class TestImportDeProduits : public QObject
{
    Q_OBJECT

private slots:
    void productWithVariantsIsCreatedOnceThenItsVariants()
    {
        Fixture f(true);
        const std::optional<ResultatImport> result = await(f.run->importer(f.lignes(kBagues)));
        QVERIFY(result);
        // Products are counted here, not rows: the three Bague rows add up to 1.
        QCOMPARE(result->importes, 1);
        QCOMPARE(result->ignores, 1); // Sel is already in the catalogue

        QCOMPARE(f.createdNames(), QStringList { u"Bague"_qs });
        const QJsonObject product = f.created().first();
        QCOMPARE(product.value("salePrice").toDouble(), 12000.0);
        // The product itself starts at 0 because its stock is carried by the variants, as the 3
        // checked below for the second size shows.
        QCOMPARE(product.value("initialStock").toDouble(), 0.0);

        // The address is built from the id in the creation request, which proves that the
        // declaration targets the product just created.
        const QList<RecordedRequest> declarations
            = f.t.server.requestsTo("POST", kProducts + "/" + product.value("id").toString() + "/variants");
        QCOMPARE(declarations.size(), 1);
        const QJsonObject body = declarations.first().json().toObject();
        QCOMPARE(body.value("axis1Label").toString(), u"Taille"_qs);
        const QJsonArray variants = body.value("variants").toArray();
        QCOMPARE(variants.size(), 3);
        // A variant's price is sent when it differs from the product's: 12000 is left out twice,
        // 13000 is written.
        QVERIFY(!variants[0].toObject().contains("salePrice"));
        QVERIFY(!variants[1].toObject().contains("salePrice"));
        QCOMPARE(variants[2].toObject().value("salePrice").toDouble(), 13000.0);
        QCOMPARE(variants[1].toObject().value("initialStock").toDouble(), 3.0);
    }

    void failedDeclarationIsResumedWithoutCreatingTwice()
    {
        Fixture f(true);
        // Registering the route again replaces the answer for variant declarations alone;
        // creations, single or bulk, are still accepted. The import therefore stops halfway, with
        // the product made and its variants missing.
        f.t.server.on("POST", kProducts + "/*", catalogue([](const RecordedRequest&) {
            return FakeResponse::json(QJsonObject { { "message", "Axe refusé" } }, 400);
        }));
        QVERIFY(!await(f.run->importer(f.lignes(kBagues))));
        QCOMPARE(*f.run->erreur(),
            u"1 produit créé, mais leurs variantes ne sont pas enregistrées : Axe refusé. Appuyez à nouveau : les fiches ne seront pas recréées."_qs);
        // The product still counts as work to do, although its creation succeeded, because its
        // variants are not stored.
        QCOMPARE(f.run->produitsAFaire(f.run->lignes(f.lignes(kBagues))).size(), 1);

        f.t.server.on("POST", kProducts + "/*", catalogue(acceptVariants));
        // The same object is used again on purpose: it holds the memory of the first creation. The
        // server has recorded both attempts, so a single Bague in createdNames() means that the
        // second one sent nothing but the variants.
        const std::optional<ResultatImport> result = await(f.run->importer(f.lignes(kBagues)));
        QVERIFY(result);
        QCOMPARE(result->importes, 1);
        QCOMPARE(f.createdNames(), QStringList { u"Bague"_qs });
        QVERIFY(!f.run->erreur());
        QVERIFY(f.run->produitsAFaire(f.run->lignes(f.lignes(kBagues))).isEmpty());
    }

    void weightsNeedTheConnection()
    {
        Fixture f(false);
        const ImportTable table = parseImportText(u"Nom;Poids;Tarif au poids;Prix\nBague;3,5;Or;\nSavon;;;500"_qs);
        // The rate carries the name written in the table's "Tarif au poids" column, so the Bague
        // row can be matched to it.
        WeightRate gold;
        gold.id = u"r1"_qs, gold.name = u"Or"_qs, gold.pricePerGram = 30000;
        QVERIFY(!await(f.run->importer({ table, table.columns, {}, { gold }, QDate(2027, 1, 1) })));
        QVERIFY(
            f.run->erreur()->startsWith(u"Les produits avec un poids s’enregistrent avec une connexion Internet."_qs));
        // Savon has no weight, yet it is not queued either: one weighed product offline holds back
        // the whole import, before anything is created.
        QVERIFY(await(f.queue.pendingOperations()).isEmpty());
        QCOMPARE(f.run->crees(), 0);
    }

    void nothingIsImportedWhileTheCatalogueNamesAreUnknown()
    {
        Fixture f(false);
        const QString list = u"Nom;Prix\nSel;100\nRiz;200"_qs;
        // A separate import is needed, because the one in the fixture has already been told the
        // names.
        ImportDeProduits run(*f.repo, *f.weights, u"s1"_qs);
        QVERIFY(!await(run.importer(f.lignes(list))));
        QCOMPARE(*run.erreur(), ImportDeProduits::kNomsEnLecture);
        // Two states block the import with different messages: names still being read, then names
        // that could not be read. Neither leaves anything in the queue.
        run.nomsIllisibles();
        QVERIFY(!await(run.importer(f.lignes(list))));
        QCOMPARE(*run.erreur(), ImportDeProduits::kNomsIllisibles);
        QVERIFY(await(f.queue.pendingOperations()).isEmpty());

        // Giving the names lifts the block on the same object, even after the two refusals. Sel is
        // then skipped, and Riz is the one product imported.
        run.connaitre({ u"Sel"_qs }, {});
        const std::optional<ResultatImport> result = await(run.importer(f.lignes(list)));
        QVERIFY(result);
        QCOMPARE(result->importes, 1);
        // The same list imported again once the names are read: nothing is created twice.
        ImportDeProduits again(*f.repo, *f.weights, u"s1"_qs);
        again.connaitre({ u"Sel"_qs, u"Riz"_qs }, {});
        QVERIFY(again.produitsAFaire(again.lignes(f.lignes(list))).isEmpty());
        QCOMPARE(await(f.queue.pendingOperations()).size(), 1);
    }

    void rowsSharingALineNumberAreEachImported()
    {
        Fixture f(false);
        // A workbook may number two rows alike; the second fails to be stored the first time.
        const ImportTable table = parseImportCells(
            { { u"Nom"_qs, u"Prix"_qs }, { u"Riz"_qs, u"100"_qs }, { u"Huile"_qs, u"200"_qs } }, { 1, 3, 3 });
        const ContexteDesLignes lignes { table, table.columns, {}, {}, QDate(2027, 1, 1) };
        LocalDatabase* local = await(f.db.helper().database());
        // The trigger makes SQLite itself refuse the row named Huile, so the failure comes from a
        // real insert while the other rows go through.
        await(local->execute(u"CREATE TRIGGER refus BEFORE INSERT ON products WHEN NEW.name = 'Huile' "
                             "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"_qs));
        // Riz is stored, then Huile fails, hence a count of 1 without a result. Both rows carry
        // the number 3, so progress remembered by row number would take Huile as done and lose it
        // on the next attempt.
        QVERIFY(!await(f.run->importer(lignes)));
        QCOMPARE(f.run->crees(), 1);

        await(local->execute(u"DROP TRIGGER refus"_qs));
        const std::optional<ResultatImport> result = await(f.run->importer(lignes));
        QVERIFY(result);
        // The count covers both attempts, Riz from the first and Huile from the second, while the
        // queue below holds each of them once.
        QCOMPARE(result->importes, 2);
        QStringList names;
        for (const PendingOperation& op : await(f.queue.pendingOperations()))
            names.append(op.payload.value("name").toString());
        QCOMPARE(names, (QStringList { u"Riz"_qs, u"Huile"_qs }));
    }

    void offlineProductsAreRecordedAndAFailureKeepsTheCount()
    {
        Fixture f(false);
        // The stock "x" of Huile is not a number, so that row is ignored and the two others go
        // through.
        const std::optional<ResultatImport> result
            = await(f.run->importer(f.lignes(u"Nom;Prix;Stock\nRiz;18000;10\nHuile;1500;x\nSavon;500;40"_qs)));
        QVERIFY(result);
        QCOMPARE(result->importes, 2);
        QCOMPARE(result->ignores, 1);
        const QList<PendingOperation> ops = await(f.queue.pendingOperations());
        // Each product makes one operation, with its opening stock inside the creation payload
        // rather than in an operation of its own.
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops.at(0).payload.value("initialStock").toDouble(), 10.0);
        // Created lines are no longer offered.
        QVERIFY(
            f.run->produitsAFaire(f.run->lignes(f.lignes(u"Nom;Prix;Stock\nRiz;18000;10\nSavon;500;40"_qs))).isEmpty());
    }
};

QUARNET_GUILESS_TEST(TestImportDeProduits)

} // namespace tst_import_de_produits

#include "tst_import_de_produits.moc"
