/*
 * Exercises the write side of the catalogue: products and the gestures made on them are recorded
 * in the device's tables and in the sync queue, then sent to a fake server. A typical test records
 * work through the repository, gives the server its routes, goes online, calls flushCreations and
 * compares the requests received, the operations still pending and the rows left in the database.
 * Time moves when a test advances its clock, which is how a waiting operation becomes due again.
 * Three tests build their own container and database because they need a second user, the demo
 * server or the connectivity coordinator.
 */
#include "catalog_fixture.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "demo_api.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_catalog_creations {

namespace {

// Serves both as the route of a single creation and as the base of the longer ones: products("s2")
// + "/bulk" is /api/shops/s2/products/bulk.
QString products(const QString& shop = QStringLiteral("s1"))
{
    return QStringLiteral("/api/shops/") + shop + QStringLiteral("/products");
}

// The server's product for a creation body: what it was sent, with its shop, currency and stock.
QJsonObject serverProduct(const QJsonObject& body, const QString& shop)
{
    // The body is copied whole, so the id chosen by the device comes back unchanged unless a test
    // overwrites it afterwards.
    QJsonObject p = body;
    p.insert("shopId", shop);
    p.insert("currency", "XAF");
    p.insert("currentStock", body.value("initialStock").toDouble());
    return p;
}

FakeResponse acceptCreation(const RecordedRequest& r)
{
    // The path starts with a slash, so section 0 is empty: in /api/shops/s1/products, section 1 is
    // "api", 2 is "shops" and 3 is the shop, "s1".
    return FakeResponse::json(serverProduct(r.json().toObject(), r.path.section('/', 3, 3)), 201);
}

// Answers a bulk request with one result per product sent, in the same order. Each result has its
// own id and status, apart from the status of the whole response.
FakeResponse acceptBulk(const RecordedRequest& r)
{
    QJsonArray results;
    for (const QJsonValue& p : r.json().toObject().value("products").toArray()) {
        results.append(QJsonObject { { "id", p.toObject().value("id") }, { "status", 201 },
            { "product", serverProduct(p.toObject(), r.path.section('/', 3, 3)) } });
    }
    return FakeResponse::json(QJsonObject { { "results", results } });
}

// Fills in a name and a price and leaves the rest at the payload's defaults. The tests count on
// the price of 500 and on the defaults, such as a minStock of 0 and the unit PIECE.
ProductCreatedPayload fiche(const QString& name)
{
    ProductCreatedPayload f;
    f.name = name;
    f.salePrice = 500;
    return f;
}

// A value that is not an object, or has no id, yields an empty string instead of being skipped, so
// the list keeps the array's length and a comparison with the expected ids fails.
QStringList idsOf(const QJsonArray& values)
{
    QStringList out;
    for (const QJsonValue& v : values)
        out << v.toObject().value("id").toString();
    return out;
}

// Inherits the base's constructors, so Fixture f(false) starts offline. The helpers reach the same
// database and queue as the repository under test.
struct Fixture : CatalogueDeTest
{
    using CatalogueDeTest::CatalogueDeTest;

    Product add(const QString& name, const QString& shop = QStringLiteral("s1"))
    {
        // Going through the repository makes the row and its queued creation together, with an
        // opening stock of 10.
        Product p = await(repo->addProduct(shop, fiche(name), 10));
        t.clock.advance(1000); // keeps the queue's order
        return p;
    }

    // A product the server already knows.
    void known(const QString& id, bool tracksBatches = false, const QString& axis1 = QString())
    {
        // Writes the row straight into the table, so nothing is queued and the repository does not
        // wait for a creation. The stock of 5 and the price of 800 are the figures later checks
        // start from.
        LocalDatabase* local = await(db.helper().database());
        // The id doubles as the name. Without an axis label a null is bound rather than an empty
        // string, which leaves the product without variants.
        await(local->execute("INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock, "
                             "tracks_batches, variant_axis1_label) VALUES (?, 's1', ?, 800, 'XAF', 5, ?, ?)",
            { id, id, tracksBatches ? 1 : 0, axis1.isEmpty() ? QVariant() : QVariant(axis1) }));
    }

    // The list includes operations the queue has given up sending on its own, so an empty list
    // means that nothing is left at all, not merely that nothing is due.
    QList<PendingOperation> pending() { return await(queue.pendingOperations()); }
    int pendingFlag(const QString& id)
    {
        // 1 while the product waits for the server, 0 once its creation is accepted. The row must
        // exist, because first() needs a list that is not empty.
        return rows("SELECT pending_sync FROM products WHERE id = ?", { id }).first().value("pending_sync").toInt();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data twin once per row of that
// twin, QFETCH reading the columns by name. As the class has Q_OBJECT and lives in a .cpp, the
// .moc include at the end of the file is required.
class TestCatalogCreations : public QObject
{
    Q_OBJECT
private slots:
    // The product returned and the body queued are checked separately because they differ:
    // freePrice is false in the first and stays true in the second.
    void productCreatedOfflineIsWrittenAndQueuedTogether()
    {
        Fixture f(false);
        ProductCreatedPayload form = fiche("Savon");
        form.freePrice = true; // not a service: the device keeps a fixed price
        form.expiryDate = QStringLiteral("2030-05-01");
        const Product p = await(f.repo->addProduct("s1", form, 12, {}));
        QCOMPARE(p.currency, QStringLiteral("XAF")); // no row for the shop
        QVERIFY(!p.freePrice);
        QCOMPARE(f.pendingFlag(p.id), 1);
        const QList<PendingOperation> ops = f.pending();
        QCOMPARE(ops.size(), 1);
        QCOMPARE(ops.first().operationType, QStringLiteral("PRODUCT_CREATED"));
        const QJsonObject payload = ops.first().payload;
        // The whole object is compared, so a missing key fails the test just as an extra one does:
        // a field the form left unset must not slip into the body.
        QCOMPARE(payload,
            (QJsonObject { { "id", p.id }, { "name", "Savon" }, { "salePrice", 500 }, { "initialStock", 12 },
                { "minStock", 0 }, { "unitOfMeasure", "PIECE" }, { "expiryDate", "2030-05-01" },
                { "freePrice", true } }));
        QCOMPARE(f.t.server.requestCount(), 0);
        // The product is on the counter at once.
        const QList<Product> local = await(f.repo->localProducts("s1"));
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().currentStock, 12.0);
    }

    // Whether the answer reads whole or holds only the server's id.
    void productAnsweredUnderAnotherIdTakesItsQueuedWorkAlong_data()
    {
        QTest::addColumn<bool>("onlyTheId");
        QTest::newRow("the whole product") << false;
        QTest::newRow("only its id") << true;
    }
    void productAnsweredUnderAnotherIdTakesItsQueuedWorkAlong()
    {
        QFETCH(bool, onlyTheId);
        Fixture f(false);
        const Product p = f.add("Savon");
        // This movement names the product by the device's id. flushCreations does not send it, so
        // it is still in the queue afterwards and shows whether its productId was rewritten.
        await(f.queue.enqueue("STOCK_MOVEMENT_CREATED",
            QJsonObject {
                { "clientOperationId", "m-1" }, { "kind", "ENTRY" }, { "productId", p.id }, { "quantity", 4 } },
            "s1"));
        LocalDatabase* local = await(f.db.helper().database());
        // A stock count in progress also refers to the product, from a table outside the queue. It
        // has to follow the new id too, or the counted quantity would belong to no product.
        await(local->execute("INSERT INTO inventory_count_progress (shop_id, category, product_id, system_quantity, "
                             "counted_quantity, counted_at) VALUES ('s1', 'Hygiène', ?, 10, 9, '2026-03-02T09:00:00')",
            { p.id }));
        f.t.server.on("POST", products(), [onlyTheId](const RecordedRequest& r) {
            // In the short case the answer is just {"id": "srv-p"}, so the name "Savon" expected
            // below can come from nowhere but the device's own row.
            QJsonObject answer = onlyTheId ? QJsonObject() : serverProduct(r.json().toObject(), "s1");
            answer.insert("id", "srv-p");
            return FakeResponse::json(answer, 201);
        });
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());

        // value(0) gives an empty row when nothing matches, so an id that was not adopted shows up
        // as a failed comparison instead of a failed assertion inside first().
        QCOMPARE(f.rows("SELECT name FROM products WHERE id = 'srv-p'").value(0).value("name").toString(), "Savon");
        const QList<PendingOperation> left = f.pending();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().payload.value("productId"), QJsonValue("srv-p"));
        // One row in all: the product changed id, it was not inserted a second time beside the old
        // one.
        QCOMPARE(f.rows("SELECT id FROM products").size(), 1);
        QCOMPARE(f.pendingFlag("srv-p"), 0);
        QCOMPARE(f.rows("SELECT product_id FROM inventory_count_progress").first().value("product_id").toString(),
            QString("srv-p"));
    }

    // An id the server gives that nothing may name the product by: the device's id stays, the creation stays
    // queued as answered badly (never sent again on its own), and the gesture that names it waits.
    void productAnsweredWithAnIdThatCannotBeAdoptedKeepsItsOwn_data()
    {
        // The column holds a QJsonValue rather than a string so that a row can also give a number,
        // as 1e20 does.
        QTest::addColumn<QJsonValue>("id");
        QTest::newRow("10,000 characters") << QJsonValue(QString(10000, 'x'));
        QTest::newRow("a path up") << QJsonValue("../../x");
        QTest::newRow("a slash") << QJsonValue("a/b");
        QTest::newRow("..") << QJsonValue("..");
        QTest::newRow("a space") << QJsonValue("p 1");
        QTest::newRow("1e20") << QJsonValue(1e20);
    }
    void productAnsweredWithAnIdThatCannotBeAdoptedKeepsItsOwn()
    {
        QFETCH(QJsonValue, id);
        Fixture f(false);
        const Product p = f.add("Savon");
        // A gesture that names the product and so depends on its creation. It shows below that
        // what waits behind a badly answered creation is neither sent nor lost.
        await(f.queue.enqueue(CatalogRepository::batchTrackingEnabled, QJsonObject { { "productId", p.id } }, "s1"));
        f.t.server.on("POST", products(), [id](const RecordedRequest& r) {
            QJsonObject answer = serverProduct(r.json().toObject(), "s1");
            // Replaces the device's id, which serverProduct had copied from the body; the rest of
            // the answer is a normal product.
            answer.insert("id", id);
            return FakeResponse::json(answer, 201);
        });
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());
        // Two hours, 7,200,000 ms, pass before the second flush, so the single POST counted below
        // cannot be put down to a retry that was not due yet.
        f.t.clock.advance(2 * 3600'000);
        await(f.repo->flushCreations());

        QCOMPARE(f.t.server.count("POST", products()), 1);
        QCOMPARE(f.t.server.requestCount(), 1); // nothing under the device's id, nor the bad one
        QCOMPARE(f.rows("SELECT id FROM products").size(), 1);
        QCOMPARE(f.rows("SELECT id FROM products").first().value("id").toString(), p.id);
        const QList<PendingOperation> left = f.pending();
        // The creation, queued first, and the gesture behind it. The first is marked as given up
        // and keeps the reason in lastError; the second still carries the device's id.
        QCOMPARE(left.size(), 2);
        QVERIFY(estAbandonneeParLaFile(left.first()));
        QVERIFY(left.first().lastError->startsWith("Réponse du serveur illisible"));
        QCOMPARE(left.last().payload.value("productId").toString(), p.id);
        // waitingOperations maps the id of a held operation to the id of the one it waits for:
        // here the gesture points to the creation.
        QCOMPARE(await(f.queue.waitingOperations()).value(left.last().id), left.first().id);
        QCOMPARE(currentId(p.id), p.id);
    }

    // Queues 250 creations for one shop and a single one for another, then sends them all in one
    // pass. A request covers one shop, as the shop is part of its path.
    void manyCreationsGoInBulkByShopAndSlice()
    {
        Fixture f(false);
        f.t.server.on("POST", products("s1") + "/bulk", acceptBulk);
        f.t.server.on("POST", products("s2") + "/bulk", acceptBulk);
        QStringList made;
        for (int i = 0; i < 250; ++i)
            made << f.add(QStringLiteral("Article %1").arg(i)).id;
        const Product other = f.add("Autre", "s2");
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());

        const QList<RecordedRequest> s1 = f.t.server.requestsTo("POST", products("s1") + "/bulk");
        QCOMPARE(s1.size(), 3);
        QStringList sent;
        QList<int> sizes;
        for (const RecordedRequest& r : s1) {
            const QJsonArray batch = r.json().toObject().value("products").toArray();
            sizes << int(batch.size());
            sent << idsOf(batch);
        }
        // 250 creations are cut into slices of at most 100: two full ones and a last one of 50.
        QCOMPARE(sizes, (QList<int> { 100, 100, 50 }));
        QCOMPARE(sent, made); // the device's ids, in queue order
        // This shop has a single creation and it still goes to /bulk, while a pass with one due
        // creation in total uses the plain route, as oneDueCreationIsSentAlone shows. The choice
        // depends on the whole pass, not on the shop's share.
        const QList<RecordedRequest> s2 = f.t.server.requestsTo("POST", products("s2") + "/bulk");
        QCOMPARE(s2.size(), 1);
        QCOMPARE(s2.first().json().toObject().value("products").toArray().first().toObject().value("id").toString(),
            other.id);
        QCOMPARE(f.t.server.count("POST", products("s1")), 0);
        QVERIFY(f.pending().isEmpty());
        QCOMPARE(f.rows("SELECT id FROM products WHERE pending_sync = 1").size(), 0);
    }

    // Three creations are enough for the bulk route. The plain route is not set up here, so
    // sending them one by one would leave them pending.
    void threeOfflineCreationsAreSentInOneRequest()
    {
        Fixture f(false);
        f.t.server.on("POST", products() + "/bulk", acceptBulk);
        QStringList made;
        for (const char* name : { "Riz", "Sucre", "Huile" })
            made << f.add(QString::fromLatin1(name)).id;
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());
        const QList<RecordedRequest> bulk = f.t.server.requestsTo("POST", products() + "/bulk");
        QCOMPARE(bulk.size(), 1);
        const QJsonArray sent = bulk.first().json().toObject().value("products").toArray();
        QCOMPARE(idsOf(sent), made);
        for (const QString& id : made)
            QCOMPARE(f.pendingFlag(id), 0);
    }

    // Both statuses mean that the server has no bulk endpoint. They say nothing about the
    // products, so no creation may be marked as refused because of them.
    void missingBulkEndpointMeansOneRequestEachForTheRun_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("405") << 405;
    }
    void missingBulkEndpointMeansOneRequestEachForTheRun()
    {
        QFETCH(int, status);
        Fixture f(false);
        f.t.server.on("POST", products() + "/bulk", FakeResponse::json(QJsonObject { { "message", "Non" } }, status));
        f.t.server.on("POST", products(), acceptCreation);
        for (const char* name : { "Riz", "Sucre", "Huile" })
            f.add(QString::fromLatin1(name));
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());
        // One attempt at /bulk, then the three creations go out one by one within the same flush,
        // without waiting for a retry.
        QCOMPARE(f.t.server.count("POST", products() + "/bulk"), 1);
        QCOMPARE(f.t.server.count("POST", products()), 3);
        QVERIFY(f.pending().isEmpty());

        // A second round on the same repository, with two more creations: the missing endpoint is
        // remembered, so /bulk stays at 1 request while the plain route goes from 3 to 5.
        f.t.connectivity.setOnline(false);
        f.add("Sel");
        f.add("Farine");
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());
        QCOMPARE(f.t.server.count("POST", products() + "/bulk"), 1);
        QCOMPARE(f.t.server.count("POST", products()), 5);
    }

    void aPassAskedForDuringAnotherSendsWhatCameMeanwhile()
    {
        Fixture f(false);
        f.add("Riz");
        f.t.connectivity.setOnline(true);
        // The answer is held back by 300 ms to leave the first pass open while the second creation
        // is recorded.
        f.t.server.on("POST", products(), [](const RecordedRequest& r) { return acceptCreation(r).delayed(300); });
        QCoro::Task<> first = f.repo->flushCreations(); // waits on the slow server
        // Once the request has arrived, the running pass has made its choice. Adding "Sucre" any
        // earlier could let that pass pick it up and the test would prove nothing.
        QTRY_COMPARE(f.t.server.count("POST", products()), 1);
        f.add("Sucre"); // queued after the running pass chose what to send
        // This call may not simply join the pass under way, which knows nothing of "Sucre": when
        // it returns, the second creation must have been sent as well.
        await(f.repo->flushCreations());
        QCOMPARE(f.t.server.count("POST", products()), 2);
        QVERIFY(f.pending().isEmpty());
        // The first task is awaited before the end of the scope, so its coroutine does not outlive
        // the fixture it works on.
        await(std::move(first));
    }

    // One bulk answer mixes four cases: a complete result, a 201 without its product, a status
    // that is text instead of a number, and an entry that is no object at all. A bad result must
    // not affect its neighbours.
    void eachBulkResultDecidesItsOperation()
    {
        Fixture f(false);
        const QString ok = f.add("Accepté").id;
        const QString noProduct = f.add("Sans produit").id;
        const QString oddStatus = f.add("Statut illisible").id;
        const QString missing = f.add("Sans résultat").id;
        // The ids are captured by reference and read when the request arrives, during the flush
        // below. The fourth creation's id appears nowhere in the answer, which makes it the one
        // without a result.
        f.t.server.on("POST", products() + "/bulk", [&](const RecordedRequest& r) {
            const QJsonArray sent = r.json().toObject().value("products").toArray();
            return FakeResponse::json(QJsonObject { { "results",
                QJsonArray { QJsonObject { { "id", ok }, { "status", 201 },
                                 { "product", serverProduct(sent.at(0).toObject(), "s1") } },
                    QJsonObject { { "id", noProduct }, { "status", 201 }, { "message", "Pas de fiche" } },
                    QJsonObject { { "id", oddStatus }, { "status", "201" } }, QJsonValue("pas un objet") } } });
        });
        f.t.server.on("POST", products(), acceptCreation);
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());

        // The product without a result is sent alone in the same pass.
        const QList<RecordedRequest> alone = f.t.server.requestsTo("POST", products());
        QCOMPARE(alone.size(), 1);
        QCOMPARE(alone.first().json().toObject().value("id").toString(), missing);
        QCOMPARE(f.pendingFlag(ok), 0);
        QCOMPARE(f.pendingFlag(missing), 0);
        // A 201 without its product still accepted the creation: the device's product is the server's.
        QCOMPARE(f.pendingFlag(noProduct), 0);
        const QList<PendingOperation> left = f.pending();
        QCOMPARE(left.size(), 1);
        // The status "201" in quotes is not accepted as a success. The creation stays queued with
        // a transient failure, which is different from a refusal.
        QCOMPARE(left.first().payload.value("id").toString(), oddStatus);
        QCOMPARE(left.first().failureClass, SortDeLOperation::transitoire);
    }

    // Success statuses whose body describes no product: an empty object, an empty body and no
    // content. The status alone settles the creation, since sending it again would ask for the
    // same product twice.
    void aCreationAcceptedWithAnUnreadableAnswerIsSentOnce_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("201 {}") << FakeResponse::json(QJsonObject {}, 201);
        QTest::newRow("200 empty") << FakeResponse::bytes({}, "application/json", 200);
        QTest::newRow("204") << FakeResponse::empty(204);
    }
    void aCreationAcceptedWithAnUnreadableAnswerIsSentOnce()
    {
        QFETCH(FakeResponse, answer);
        Fixture f(false);
        const Product p = f.add("Riz");
        f.t.server.on("POST", products(), answer);
        f.t.connectivity.setOnline(true);
        // Four passes two hours apart: a creation still in the queue would be sent again in one of
        // them, and the count would exceed 1.
        for (int round = 0; round < 4; ++round) {
            await(f.repo->flushCreations());
            f.t.clock.advance(2 * 3600'000);
        }
        QCOMPARE(f.t.server.count("POST", products()), 1);
        QVERIFY(f.pending().isEmpty());
        QCOMPARE(f.pendingFlag(p.id), 0);
        // With no product in the answer, the row must keep what the device wrote instead of being
        // overwritten with blanks.
        QCOMPARE(f.rows("SELECT name FROM products WHERE id = ?", { p.id }).first().value("name").toString(), "Riz");
    }

    void oneDueCreationIsSentAlone()
    {
        Fixture f(false);
        f.t.server.on("POST", products(), acceptCreation);
        const Product p = f.add("Riz");
        f.t.connectivity.setOnline(true);
        await(f.repo->flushCreations());
        QCOMPARE(f.t.server.count("POST", products() + "/bulk"), 0);
        QCOMPARE(f.t.server.requestsTo("POST", products()).first().json().toObject().value("id").toString(), p.id);
        // The creation has waited a second on the test clock, yet the body sent carries no
        // queuedSeconds.
        QVERIFY(!f.t.server.requestsTo("POST", products()).first().json().toObject().contains("queuedSeconds"));
        QCOMPARE(f.pendingFlag(p.id), 0);
    }

    // Takes the three situations in turn: a product with no row, one the server already knows, and
    // one whose creation is still queued. The first two return at once; the last fails because the
    // device is offline.
    void waitingForACreation()
    {
        Fixture f(false);
        await(f.repo->attendreLaCreation("absent")); // no row: nothing to wait for
        f.known("p1");
        await(f.repo->attendreLaCreation("p1"));
        const Product p = f.add("Riz");
        const std::exception_ptr failure = failureOf(f.repo->attendreLaCreation(p.id));
        QVERIFY(failure);
        QCOMPARE(messageOf(failure),
            QStringLiteral(
                "Le produit est enregistré sur ce téléphone, mais il n'est pas encore arrivé sur le serveur."));
        // The same failure gives another text when it is shown for an action on the product. The
        // fallback "Repli" must not appear, since this failure is recognised.
        QCOMPARE(messageActionProduit(failure, "Repli"),
            QStringLiteral("Le produit n'est pas encore arrivé sur le serveur (connexion lente ou coupée). Réessayez "
                           "dans un instant."));
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    // Each row is a gesture that the device's own tables are enough to refuse, with the exact
    // message the user gets.
    void offlineGestureChecks_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("message");
        QTest::newRow("suivi, produit absent") << "tracking"
                                               << "Ce produit n'est pas sur ce téléphone.";
        QTest::newRow("lot, sans suivi") << "batch"
                                         << "Ce produit ne suit pas ses lots : activez le suivi par lots d'abord.";
        QTest::newRow("lot, décliné sans déclinaison")
            << "batch-declined"
            << "Ce produit est décliné : précisez la déclinaison réceptionnée.";
        QTest::newRow("déclinaison, non décliné")
            << "variant"
            << "Ce produit n'est pas décliné : déclarez d'abord ses caractéristiques.";
    }
    void offlineGestureChecks()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, message);
        Fixture f(false);
        f.known("plain");
        // Tracking is on for this product, so receiving a batch passes the tracking check and
        // reaches the next one, the missing variant. Without it the row would get the message of
        // the "plain" product.
        f.known("declined", true, "Couleur");
        std::exception_ptr failure;
        if (gesture == "tracking")
            failure = failureOf(f.repo->enableBatchTracking("absent", "s1"));
        else if (gesture == "batch")
            failure = failureOf(f.repo->receiveBatch("plain", "s1", 4));
        else if (gesture == "batch-declined")
            failure = failureOf(f.repo->receiveBatch("declined", "s1", 4));
        else
            failure = failureOf(f.repo->addVariant("plain", "s1", QJsonObject { { "axis1Value", "Rouge" } }));
        QCOMPARE(messageOf(failure), message);
        QVERIFY(f.pending().isEmpty());
        // Two known products with 5 each make 10: a refused gesture leaves the stock as it was,
        // besides queueing nothing and writing no batch.
        QCOMPARE(f.rows("SELECT SUM(current_stock) AS s FROM products").first().value("s").toDouble(), 10.0);
        QVERIFY(f.rows("SELECT id FROM stock_batches").isEmpty());
    }

    void offlineGesturesWriteRowsAndQueue()
    {
        Fixture f(false);
        f.known("yaourt");
        f.known("pagne");
        const Product tracked = await(f.repo->enableBatchTracking("yaourt", "s1"));
        QVERIFY(tracked.tracksBatches);
        // Turning tracking on takes the stock from 5 to 0, because from then on it is counted
        // through batches. Hence 24 after the delivery below, and not 29.
        QCOMPARE(tracked.currentStock, 0.0);
        const StockBatch lot = await(
            f.repo->receiveBatch("yaourt", "s1", 24, std::nullopt, QDateTime(QDate(2030, 6, 1), QTime(0, 0)), 300.0));
        QCOMPARE(
            f.rows("SELECT current_stock FROM products WHERE id = 'yaourt'").first().value("current_stock").toDouble(),
            24.0);
        QCOMPARE(f.rows("SELECT id FROM stock_batches").first().value("id").toString(), lot.id);

        // The labels are given with stray spaces. In the tables " Couleur " becomes "Couleur", and
        // a second label made of spaces becomes null, so the product has a single axis.
        const QList<ProductVariant> variants = await(f.repo->enableVariants("pagne", "s1", " Couleur ", QString("  "),
            { QJsonObject { { "axis1Value", " Rouge " }, { "initialStock", 3 } },
                QJsonObject { { "id", "v-bleu" }, { "axis1Value", "Bleu" }, { "salePrice", 900 } } }));
        QCOMPARE(variants.size(), 2);
        QCOMPARE(variants.at(0).axis1Value, QStringLiteral("Rouge"));
        // "Rouge" gives no price and takes the product's 800 without owning it; "Bleu" gives 900
        // and owns it. The flag tells an inherited price from one set on the variant.
        QCOMPARE(variants.at(0).salePrice, 800.0); // the product's price
        QVERIFY(!variants.at(0).hasOwnPrice);
        QCOMPARE(variants.at(0).currentStock, 3.0);
        QCOMPARE(variants.at(1).id, QStringLiteral("v-bleu"));
        QVERIFY(variants.at(1).hasOwnPrice);
        const SqlRow pagne = f.rows("SELECT * FROM products WHERE id = 'pagne'").first();
        QCOMPARE(pagne.value("variant_axis1_label").toString(), QStringLiteral("Couleur"));
        QVERIFY(pagne.value("variant_axis2_label").isNull());

        const QList<PendingOperation> ops = f.pending();
        QStringList types;
        for (const PendingOperation& op : ops)
            types << op.operationType;
        QCOMPARE(types, (QStringList { "BATCH_TRACKING_ENABLED", "BATCH_RECEIVED", "VARIANTS_DECLARED" }));
        // The expiry goes out as a plain date although it was given with a time, and the batch
        // keeps the id of the local row, so both sides speak of the same batch.
        QCOMPARE(ops.at(1).payload.value("batch").toObject(),
            (QJsonObject {
                { "id", lot.id }, { "quantity", 24 }, { "expiryDate", "2030-06-01" }, { "unitCost", 300 } }));
        // The queued body keeps the labels as typed and the ids given to the variants.
        QCOMPARE(ops.at(2).payload.value("axis2Label").toString(), QStringLiteral("  "));
        // The first variant was given without an id. The one made for it must be the same in the
        // queued body and in the variant returned, otherwise the server would know it under
        // another id.
        QCOMPARE(
            ops.at(2).payload.value("variants").toArray().at(0).toObject().value("id").toString(), variants.at(0).id);
    }

    void partsAreWrittenWithTheirDeclaration()
    {
        Fixture f(true); // even online, parts are recorded here first
        f.known("bonbons");
        // The price is the text "25" instead of a number. The declaration is refused before
        // anything is written, so neither a queued operation nor a row in product_parts remains.
        const std::exception_ptr refused = failureOf(
            f.repo->declareParts("bonbons", "s1", { QJsonObject { { "name", "Bonbon" }, { "salePrice", "25" } } }));
        QVERIFY(refused);
        QVERIFY(f.pending().isEmpty());
        QVERIFY(f.rows("SELECT id FROM product_parts").isEmpty());

        // "extra" is a key the device has no use for here. It is kept in the queued body all the
        // same, as checked below.
        const QList<ProductPart> parts = await(f.repo->declareParts("bonbons", "s1",
            { QJsonObject { { "name", "Bonbon" }, { "salePrice", 25 }, { "quantityPerUnit", 50 }, { "extra", 1 } } }));
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().quantityPerUnit, 50.0);
        QCOMPARE(f.rows("SELECT composed FROM products WHERE id = 'bonbons'").first().value("composed").toInt(), 1);
        QCOMPARE(f.rows("SELECT product_id FROM product_parts").first().value("product_id").toString(),
            QStringLiteral("bonbons"));
        await(f.repo->flushCreations());
        const QList<PendingOperation> ops = f.pending(); // the fake server has no route: still queued
        QCOMPARE(ops.size(), 1);
        const QJsonObject part = ops.first().payload.value("parts").toArray().first().toObject();
        QCOMPARE(part.value("id").toString(), parts.first().id);
        QCOMPARE(part.value("extra").toInt(), 1);
        // The request carries the very parts held in the queue, generated ids included, so a later
        // attempt would declare the same parts again and not new ones.
        QCOMPARE(f.t.server.requestsTo("POST", products() + "/bonbons/parts").first().json().toObject().value("parts"),
            ops.first().payload.value("parts"));
    }

    // A 503 or a 408 does not decide the gesture, so it is recorded on the device and succeeds for
    // the user. A 404 is a real refusal: it reaches the caller and nothing is recorded.
    void directGestureOrOfflineAfterAFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("accepté") << 201 << false;
        QTest::newRow("503: enregistré ici") << 503 << true;
        QTest::newRow("408: enregistré ici") << 408 << true;
        QTest::newRow("404: refusé") << 404 << false;
    }
    void directGestureOrOfflineAfterAFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, recorded);
        Fixture f;
        f.known("lait", true);
        const QString path = products() + "/lait/batches";
        f.t.server.on("POST", path, [status](const RecordedRequest& r) {
            // The batch is answered as it was sent, with the fields the server adds: its product
            // and the time of receipt.
            QJsonObject lot = r.json().toObject();
            lot.insert("productId", "lait");
            lot.insert("receivedAt", "2030-01-01T08:00:00Z");
            return status < 300 ? FakeResponse::json(lot, status)
                                : FakeResponse::json(QJsonObject { { "message", "Refusé" } }, status);
        });
        test_tasks_detail::Outcome<StockBatch> outcome;
        // Collects the value or the exception in outcome, so that accepted and refused rows can
        // share the same checks.
        test_tasks_detail::run(f.repo->receiveBatch("lait", "s1", 6), outcome);
        QCOMPARE(f.t.server.count("POST", path), 1);
        QCOMPARE(f.pending().size(), recorded ? 1 : 0);
        const double stock
            = f.rows("SELECT current_stock FROM products WHERE id = 'lait'").first().value("current_stock").toDouble();
        if (status == 404) {
            QVERIFY(outcome.failure);
            QCOMPARE(stock, 5.0);
        } else {
            QVERIFY(!outcome.failure);
            // Answered by the server, the local tables wait for the next refresh.
            QCOMPARE(stock, recorded ? 11.0 : 5.0);
            // The batch returned has the id that was in the request, even after a 503. If the
            // server did store it before failing, the recorded copy names the same batch instead
            // of creating another.
            QCOMPARE(outcome.value->id,
                f.t.server.requestsTo("POST", path).first().json().toObject().value("id").toString());
        }
    }

    // A refusal that comes back once another user has signed in is no answer: the gesture is recorded here,
    // under the one who made it.
    void aGestureRefusedOnceAnotherSignedInIsRecordedUnderItsAuthor()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        connaitreLesBoutiques(db.open(), { "s1" });
        enregistrerLeCatalogue(t.container);
        LocalDatabase* local = await(db.helper().database());
        await(local->execute("INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock, "
                             "tracks_batches) VALUES ('lait', 's1', 'Lait', 800, 'XAF', 5, 1)"));
        const QString path = products() + "/lait/batches";
        t.server.on("POST", path, FakeResponse::json(QJsonObject { { "message", "Jeton révoqué" } }, 401));
        // Holding the answer leaves the request in flight, which makes room for the change of user
        // between the sending and the refusal.
        t.server.holdAnswersTo("POST", path);
        CatalogRepository& repo = t.container.read(catalogRepositoryProvider);
        test_tasks_detail::Outcome<StockBatch> outcome;
        // Starts the gesture without waiting for it; the result lands in outcome later, so outcome
        // has to stay alive until done is set.
        test_tasks_detail::drive<StockBatch>(repo.receiveBatch("lait", "s1", 6), &outcome);
        // The request must have left under the first user before the second signs in, or the
        // gesture would belong to the wrong session from the start.
        QTRY_COMPARE(t.server.heldAnswerCount(), 1);
        t.signInAs("user-2", "SHOP_MANAGER");
        t.server.releaseHeldAnswers();
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.failure);
        const QList<PendingOperation> queued = await(t.container.read(syncQueueServiceProvider).pendingOperations());
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().operationType, QString("BATCH_RECEIVED"));
        // The author and the role are those of the session in which the gesture was made, not of
        // the one open when the refusal arrives.
        QCOMPARE(queued.first().recordedBy, QString("user-1"));
        QCOMPARE(queued.first().recordedByRole, QString("OWNER"));
        // The 401 concerns the earlier session, so it must not set off a token refresh on behalf
        // of the user now signed in.
        QCOMPARE(t.server.count("POST", "/api/auth/refresh"), 0);
    }

    // Even online, a gesture may not overtake an earlier one on the same product: it is queued
    // behind it without trying the server.
    void gestureBehindAWaitingOneIsQueued()
    {
        Fixture f;
        f.known("lait", true);
        f.t.server.on("POST", products() + "/lait/batches", FakeResponse::json(QJsonObject {}, 503));
        await(f.repo->receiveBatch("lait", "s1", 6)); // recorded after the 503
        await(f.repo->flushCreations()); // the pass it started tries it once more
        // Forgets the attempts made for the first batch, so the zero below speaks of the second
        // one alone.
        f.t.server.clearRequests();
        await(f.repo->receiveBatch("lait", "s1", 4)); // the first is not due again yet: behind it
        QCOMPARE(f.t.server.count("POST", products() + "/lait/batches"), 0);
        QCOMPARE(f.pending().size(), 2);
    }

    // The server cannot act on a product it has not created yet, so the gesture is recorded here
    // and held until the creation has gone through, even though the device is online.
    void gestureOnAProductWaitingForItsCreationIsQueued()
    {
        Fixture f;
        f.t.server.on("POST", products(), FakeResponse::json(QJsonObject { { "message", "Occupé" } }, 503));
        const Product p = await(f.repo->addProduct("s1", fiche("Yaourt"), 0));
        await(f.repo->flushCreations());
        const Product tracked = await(f.repo->enableBatchTracking(p.id, "s1"));
        QVERIFY(tracked.tracksBatches);
        await(f.repo->flushCreations()); // the pass the gesture started: it waits behind its creation
        QCOMPARE(f.t.server.count("POST", products() + "/" + p.id + "/batch-tracking"), 0);

        // Once the server answers, the creation goes first, then the gesture.
        f.t.server.on("POST", products(), acceptCreation);
        f.t.server.on("POST", products() + "/" + p.id + "/batch-tracking", FakeResponse::json(QJsonObject {}));
        // One minute makes the failed creation due again. The same flush then sends it and, once
        // it is accepted, the gesture behind it.
        f.t.clock.advance(60'000);
        await(f.repo->flushCreations());
        QVERIFY(f.pending().isEmpty());
        QStringList order;
        for (const RecordedRequest& r : f.t.server.requests())
            order << r.path;
        // Earlier failed attempts are also in the list, so the order is read from its last two
        // requests.
        QCOMPARE(
            order.mid(order.size() - 2), (QStringList { products(), products() + "/" + p.id + "/batch-tracking" }));
    }

    void createdThenGestureOnlineSendsTheCreationFirst()
    {
        Fixture f;
        f.t.server.on("POST", products(), acceptCreation);
        const Product p = await(f.repo->addProduct("s1", fiche("Yaourt"), 0));
        // This route needs the product's id and can therefore be set only after addProduct has
        // returned. The answer is a whole product, since a gesture sent directly takes its result
        // from it.
        f.t.server.on("POST", products() + "/" + p.id + "/batch-tracking", [&](const RecordedRequest&) {
            return FakeResponse::json(QJsonObject { { "id", p.id }, { "shopId", "s1" }, { "name", "Yaourt" },
                { "salePrice", 500 }, { "currency", "XAF" }, { "currentStock", 0 }, { "tracksBatches", true } });
        });
        const Product tracked = await(f.repo->enableBatchTracking(p.id, "s1"));
        QVERIFY(tracked.tracksBatches);
        QCOMPARE(f.t.server.requests().first().path, products());
        QCOMPARE(f.t.server.requests().last().path, products() + "/" + p.id + "/batch-tracking");
        QVERIFY(f.pending().isEmpty());
    }

    void refreshSendsQueuedGesturesBeforeReading()
    {
        Fixture f(false);
        f.known("yaourt");
        await(f.repo->enableBatchTracking("yaourt", "s1"));
        f.t.server.on("POST", products() + "/yaourt/batch-tracking", FakeResponse::json(QJsonObject {}));
        // The refresh reads products, variants and batches. Empty lists are enough, as the test
        // looks at what goes out before them.
        f.t.server.on("GET", products(), FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/s1/product-variants", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/s1/stock/batches", FakeResponse::json(QJsonArray {}));
        f.t.connectivity.setOnline(true);
        await(f.repo->refreshFromBackend("s1"));
        // Were the reading done first, it would bring back the product as it was before the
        // gesture, with tracking still off.
        QCOMPARE(f.t.server.requests().first().path, products() + "/yaourt/batch-tracking");
        QVERIFY(f.pending().isEmpty());
    }

    // Runs the same writes against the demo server, which keeps its own state, so the products
    // read back show what it made of them and not a canned answer.
    void demoServerTakesTheCatalogueWrites()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t(false);
        DemoApi demo(t.server);
        ApiClient& api = t.container.read(apiClientProvider);
        t.connectivity.setOnline(true);
        const QJsonObject session
            = await(api.post("/api/auth/login",
                        QJsonObject { { "identifier", DemoApi::ownerEmail }, { "password", DemoApi::ownerPassword } }))
                  .data.toObject();
        t.signIn();
        // signIn opens a test session, but the demo server issued its own tokens at login. They
        // replace the session's, so that later requests carry tokens this server gave out.
        await(t.container.read(sessionStoreProvider)
                  .updateTokens(session.value("accessToken").toString(), session.value("refreshToken").toString()));
        t.connectivity.setOnline(false);
        CatalogRepository repo(api, db.helper(), t.clock);
        const QString shop = QStringLiteral("shop-demo-1");
        QStringList made;
        for (const char* name : { "Attiéké 1 kg", "Gari 1 kg", "Plantain (régime)" })
            made << await(repo.addProduct(shop, fiche(QString::fromUtf8(name)), 5)).id;
        // The gestures are made on products that are themselves still waiting for their creation,
        // so the order of sending matters here as well.
        await(repo.enableBatchTracking(made.first(), shop));
        await(repo.receiveBatch(made.first(), shop, 12, std::nullopt, QDateTime(QDate(2030, 6, 1), QTime(0, 0))));
        await(repo.declareParts(made.last(), shop, { QJsonObject { { "name", "Doigt" }, { "salePrice", 100 } } }));
        t.connectivity.setOnline(true);
        // The refresh sends what waits before it reads.
        await(repo.refreshFromBackend(shop, true));
        await(repo.flushCreations());
        // The three creations went out in one bulk request, and the flush after the refresh did
        // not repeat it.
        QCOMPARE(t.server.count("POST", "/api/shops/shop-demo-1/products/bulk"), 1);
        QVERIFY(await(SyncQueueService(db.helper(), t.clock).pendingOperations()).isEmpty());
        const QList<Product> after = await(repo.refreshFromBackend(shop, true)).products.toList();
        for (const QString& id : made) {
            // The products are looked up by the ids the device gave them, so each find also proves
            // that the demo server kept that id.
            const auto found = std::find_if(after.cbegin(), after.cend(), [&](const Product& p) { return p.id == id; });
            QVERIFY(found != after.cend());
        }
        const auto attieke
            = std::find_if(after.cbegin(), after.cend(), [&](const Product& p) { return p.id == made.first(); });
        QVERIFY(attieke->tracksBatches);
        // The opening stock of 5 is dropped when tracking is turned on, so the batch of 12 makes
        // up the whole stock: 12, not 17.
        QCOMPARE(attieke->currentStock, 12.0);
        const auto plantain
            = std::find_if(after.cbegin(), after.cend(), [&](const Product& p) { return p.id == made.last(); });
        QVERIFY(plantain->composed);
        QCOMPARE(plantain->parts.size(), 1);
    }

    // Covers the full path of a product sold before the server has heard of it. The sale names the
    // device's id, so it must arrive after the creation.
    void productCreatedOfflineIsSoldAndBothReachTheServerInOrder()
    {
        TemporaryDatabase db;
        TestContainer t(false);
        t.signIn();
        connaitreLesBoutiques(db.open(), { "s1" });
        enregistrerLeCatalogue(t.container);
        enregistrerEnvoiDesVentes(t.container);
        t.server.on("POST", products(), acceptCreation);
        t.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject { { "id", "sale-1" } }, 201));
        CatalogRepository& repo = t.container.read(catalogRepositoryProvider);
        const Product p = await(repo.addProduct("s1", fiche("Beignet"), 30));
        t.clock.advance(1000);
        await(t.container.read(syncQueueServiceProvider)
                  .enqueue("SALE_CREATED",
                      QJsonObject {
                          { "items", QJsonArray { QJsonObject { { "productId", p.id }, { "quantity", 2 } } } } },
                      "s1"));
        // No flush is called in this test: the coordinator, read before the connection returns,
        // has to start the sending by itself when it does.
        t.container.read(connectivitySyncCoordinatorProvider);
        t.connectivity.setOnline(true);
        QTRY_COMPARE(t.server.count("POST", "/api/shops/s1/sales"), 1);
        // The sale's request being received does not mean the pass is over. Waiting for the
        // coordinator to stop ensures the answer has been handled before the queue is checked.
        QTRY_VERIFY(!t.container.read(connectivitySyncCoordinatorProvider).isRunning());
        QStringList order;
        for (const RecordedRequest& r : t.server.requests())
            order << r.method + " " + r.path;
        // The complete list of requests is compared, so a repeated creation or any stray call
        // would fail the test too.
        QCOMPARE(order, (QStringList { "POST " + products(), "POST /api/shops/s1/sales" }));
        QVERIFY(await(t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());
    }
};

QUARNET_GUILESS_TEST(TestCatalogCreations)

} // namespace tst_catalog_creations

#include "tst_catalog_creations.moc"
