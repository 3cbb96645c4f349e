/*
 * Checks the changes made to existing products through the catalogue repository: edits, deletions,
 * stock corrections and photos. Each fixture joins a fresh database, a fake server and a sending
 * queue, and a test compares what was sent with what the local tables then hold. The rule behind
 * these tests is that the server decides: an offline or refused change leaves the local rows
 * alone, and a product created on the device must reach the server before it can be changed there.
 * Deletion has its own rules, as sales, stock movements and held carts may still name the product.
 */
#include "catalog_fixture.h"
#include "core/network/api_client.h"
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/sales_providers.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>
#include <functional>

namespace tst_catalog_changes {

namespace {

// The routes used here hang from this path, so the rows and calls of the tests must use the shop
// "s1" to match it.
const QString products = QStringLiteral("/api/shops/s1/products");

// A product as the server returns it. Its price of 600 differs from the 500 that known() writes,
// so a row that came from the server can be told from one that was prepared locally.
QJsonObject serverProduct(const QString& id, const QString& name = QStringLiteral("Riz"))
{
    return { { "id", id }, { "shopId", "s1" }, { "name", name }, { "salePrice", 600 }, { "currency", "XAF" },
        { "currentStock", 4 } };
}

// Sets only the name and the price. The other values seen in a request body, such as the unit
// "PIECE" or a minimum stock of 0, are therefore defaults.
ProductCreatedPayload fiche(const QString& name)
{
    ProductCreatedPayload f;
    f.name = name;
    f.salePrice = 600;
    return f;
}

// Adds product rows to the shared catalogue fixture. The date moves on by one day per fixture: the
// counter is raised before it is added, so the first one starts on 2 January 2031 at 9:00 and the
// next on 3 January.
struct Fixture : CatalogueDeTest
{
    explicit Fixture(bool online = true) : CatalogueDeTest(online, unJourDePlus(QDate(2031, 1, 1))) { }
    // Writes a product straight into the tables, with one variant and one stock batch, as if the
    // server already knew it: no creation is queued and no request is sent. The other ids derive
    // from the given one, so "p1" gives "p1-v" and "p1-b".
    void known(const QString& id)
    {
        exec("INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock) VALUES (?, 's1', 'Riz', "
             "500, 'XAF', 4)",
            { id });
        exec("INSERT INTO product_variants (id, shop_id, product_id, axis1_value, sale_price, currency, "
             "current_stock) VALUES (?, 's1', ?, 'Rouge', 500, 'XAF', 1)",
            { QString(id + "-v"), id });
        exec("INSERT INTO stock_batches (id, shop_id, product_id, quantity, received_at) VALUES (?, 's1', ?, 3, "
             "'2031-01-01T08:00:00.000')",
            { QString(id + "-b"), id });
    }
    // The products table is searched by its own id and the others by product_id. COUNT gives a row
    // even when nothing matches, so first() has one to read and the result is 0.
    int count(const QString& table, const QString& productId)
    {
        return rows(
            "SELECT COUNT(*) AS n FROM " + table + " WHERE " + (table == "products" ? "id" : "product_id") + " = ?",
            { productId })
            .first()
            .value("n")
            .toInt();
    }
};

using Action = std::function<std::exception_ptr(CatalogRepository&)>;

} // namespace

} // namespace tst_catalog_changes
// This macro specializes a Qt template and must stand at global scope, which is why the namespace
// is closed before it and opened again after. Without it, Action could not be used as a data
// column.
Q_DECLARE_METATYPE(tst_catalog_changes::Action)
namespace tst_catalog_changes {

class TestCatalogChanges : public QObject
{
    Q_OBJECT
private slots:
    // One row per action, with the sentence shown when there is no connection. The row holds the
    // call itself, and failureOf turns its exception into a value, so a single test body can run
    // them all.
    void offlineMessages_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("message");
        // Converts each lambda to Action before it is streamed. Qt Test compares the type of the
        // value with that of the column, so a bare lambda would not be accepted.
        const auto row
            = [](const char* name, Action action, const QString& message) { QTest::newRow(name) << action << message; };
        row(
            "modifier", [](CatalogRepository& r) { return failureOf(r.updateProduct("p1", "s1", fiche("Riz"))); },
            "Hors ligne : impossible de modifier ce produit.");
        row(
            "supprimer", [](CatalogRepository& r) { return failureOf(r.deleteProduct("p1", "s1")); },
            "Hors ligne : impossible de supprimer ce produit.");
        row(
            "désactiver", [](CatalogRepository& r) { return failureOf(r.deactivateProduct("p1", "s1")); },
            "Hors ligne : impossible de désactiver ce produit.");
        row(
            "réactiver", [](CatalogRepository& r) { return failureOf(r.reactivateProduct("p1", "s1")); },
            "Hors ligne : impossible de réactiver ce produit.");
        row(
            "photo",
            [](CatalogRepository& r) {
                return failureOf(r.uploadProductPhoto("x", "image/png", "produit.png", "p1", "s1"));
            },
            "Hors ligne : impossible d'envoyer la photo du produit.");
        row(
            "déclinaison",
            [](CatalogRepository& r) {
                return failureOf(r.updateVariant("Rouge", std::nullopt, "p1", std::nullopt, "s1", "v1"));
            },
            "Hors ligne : impossible de modifier cette déclinaison.");
        // Changing whether a variant is active gives the same sentence as editing it, unlike
        // products, which have one sentence for each direction.
        row(
            "déclinaison active",
            [](CatalogRepository& r) { return failureOf(r.setVariantActive(false, "p1", "s1", "v1")); },
            "Hors ligne : impossible de modifier cette déclinaison.");
        row(
            "stock déclinaison",
            [](CatalogRepository& r) {
                return failureOf(r.adjustVariantStock("Correction de saisie", "p1", "s1", "v1", 3));
            },
            "Hors ligne : impossible de corriger ce stock.");
        row(
            "morceau",
            [](CatalogRepository& r) {
                return failureOf(r.updatePart(std::nullopt, "Cuisse", "m1", "p1", "s1", 2, 900));
            },
            "Hors ligne : impossible de modifier ce morceau.");
        // The same method serves both directions, and its flag picks the sentence: true speaks of
        // putting the part back on sale, false of withdrawing it.
        row(
            "remettre morceau", [](CatalogRepository& r) { return failureOf(r.setPartActive(true, "m1", "p1", "s1")); },
            "Hors ligne : impossible de remettre ce morceau en vente.");
        row(
            "retirer morceau", [](CatalogRepository& r) { return failureOf(r.setPartActive(false, "m1", "p1", "s1")); },
            "Hors ligne : impossible de retirer ce morceau.");
        row(
            "stock morceau", [](CatalogRepository& r) { return failureOf(r.adjustPartStock("m1", "p1", "s1", 3)); },
            "Hors ligne : impossible de corriger ce stock.");
        row(
            "date du lot",
            [](CatalogRepository& r) { return failureOf(r.changeBatchExpiryDate("b1", std::nullopt, "p1", "s1")); },
            "Hors ligne : impossible de modifier la date de ce lot.");
    }
    // The product is put in the database first, so that the failure comes from the missing
    // connection and not from an unknown product. No request may be tried, and the local row must
    // remain.
    void offlineMessages()
    {
        QFETCH(Action, action);
        QFETCH(QString, message);
        Fixture f(false);
        f.known("p1");
        QCOMPARE(messageOf(action(*f.repo)), message);
        QCOMPARE(f.t.server.requestCount(), 0);
        QCOMPARE(f.count("products", "p1"), 1);
    }

    // An edit right after a creation must not reach the server first, as there would be nothing to
    // edit yet. The handler answers the creation by returning the posted body with the fields that
    // the server adds.
    void editingAProductCreatedOfflineSendsTheCreationFirst()
    {
        Fixture f;
        f.t.server.on("POST", products, [](const RecordedRequest& r) {
            QJsonObject p = r.json().toObject();
            p.insert("shopId", "s1");
            p.insert("currency", "XAF");
            p.insert("currentStock", 0);
            return FakeResponse::json(p, 201);
        });
        const Product created = await(f.repo->addProduct("s1", fiche("Riz"), 0));
        // Registered only now because the path contains the id, which is known once the product
        // has been created.
        f.t.server.on("PUT", products + "/" + created.id,
            [&](const RecordedRequest&) { return FakeResponse::json(serverProduct(created.id, "Riz parfumé")); });
        ProductCreatedPayload edit = fiche("Riz parfumé");
        edit.category = QStringLiteral("Alimentation");
        const Product updated = await(f.repo->updateProduct(created.id, "s1", edit));
        QCOMPARE(updated.name, QStringLiteral("Riz parfumé"));
        // The first recorded request is the creation, which proves that the edit waited for it.
        QCOMPARE(f.t.server.requests().first().path, products);
        const QJsonObject body = f.t.server.requestsTo("PUT", products + "/" + created.id).first().json().toObject();
        // Compared whole: the id is in the path and not in the body, the stock is not part of an
        // edit, and fields left unset, such as a barcode, are omitted instead of being sent as
        // null.
        QCOMPARE(body,
            (QJsonObject { { "name", "Riz parfumé" }, { "salePrice", 600 }, { "minStock", 0 },
                { "category", "Alimentation" }, { "unitOfMeasure", "PIECE" }, { "tracksSerialNumbers", false },
                { "isService", false }, { "freePrice", false } }));
        QCOMPARE(f.rows("SELECT name FROM products WHERE id = ?", { created.id }).first().value("name").toString(),
            QStringLiteral("Riz parfumé"));
    }

    // The creation gets a 409, yet addProduct still returns the product, which stays on the
    // device. An action on it then fails with a sentence of its own instead of the fallback
    // "Repli", and the deactivation is never sent.
    void actionOnAProductTheServerRefusedFails()
    {
        Fixture f;
        f.t.server.on("POST", products, FakeResponse::json(QJsonObject { { "message", "Code déjà pris" } }, 409));
        const Product created = await(f.repo->addProduct("s1", fiche("Riz"), 0));
        const std::exception_ptr failure = failureOf(f.repo->deactivateProduct(created.id, "s1"));
        QCOMPARE(messageActionProduit(failure, "Repli"),
            QStringLiteral("Le produit n'est pas encore arrivé sur le serveur (connexion lente ou coupée). Réessayez "
                           "dans un instant."));
        QCOMPARE(f.t.server.count("POST", products + "/" + created.id + "/deactivate"), 0);
    }

    // Three answers that all mean the product is no longer on the server. A 409 counts only when
    // its message says so, here in capitals; another 409 is a refusal, as the test after this one
    // shows.
    void deletingRemovesTheLocalRowsAndMarksTheCatalogueChanged_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("supprimé") << 204 << "";
        QTest::newRow("déjà supprimé (404)") << 404 << "Introuvable";
        QTest::newRow("409 introuvable") << 409 << "Produit INTROUVABLE";
    }
    void deletingRemovesTheLocalRowsAndMarksTheCatalogueChanged()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;
        f.known("p1");
        f.t.server.on("DELETE", products + "/p1",
            status == 204 ? FakeResponse::empty() : FakeResponse::json(QJsonObject { { "message", message } }, status));
        f.t.server.on("GET", products, FakeResponse::json(QJsonArray {}));
        // A first full read, so that the count taken below is a baseline and the second refresh
        // has a reason of its own to ask the server again.
        await(f.repo->refreshFromBackend("s1"));
        const int reads = f.t.server.count("GET", products);
        // One second passes before the deletion and one more before the next refresh, so the read,
        // the change and the new read carry different times.
        f.t.clock.advance(1000);
        await(f.repo->deleteProduct("p1", "s1"));
        // The variant and the batch must go with the product, otherwise rows pointing to a missing
        // product would remain.
        for (const char* table : { "products", "product_variants", "stock_batches" })
            QCOMPARE(f.count(QString::fromLatin1(table), "p1"), 0);
        f.t.clock.advance(1000);
        await(f.repo->refreshFromBackend("s1"));
        // Exactly one more read: the deletion marked the catalogue as changed, so the refresh
        // could not settle for the earlier one.
        QCOMPARE(f.t.server.count("GET", products), reads + 1);
    }

    // A 409 with any other reason is passed on in the server's own words, and the local row is
    // kept because the product still exists there.
    void deletingRefusedByTheServerKeepsTheProduct()
    {
        Fixture f;
        f.known("p1");
        f.t.server.on("DELETE", products + "/p1", FakeResponse::json(QJsonObject { { "message", "Déjà vendu" } }, 409));
        const std::exception_ptr failure = failureOf(f.repo->deleteProduct("p1", "s1"));
        QCOMPARE(messageActionProduit(failure, "Repli"), QStringLiteral("Déjà vendu"));
        QCOMPARE(f.count("products", "p1"), 1);
    }

    // The holder names what keeps the product, optionally followed by the id of another product;
    // an empty message means that the deletion must go through. The id "p12" is chosen because it
    // contains "p1": a plain text search would block the deletion for the wrong product.
    void deletingIsRefusedWhileTheDeviceStillHoldsTheProduct_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("message");
        const QString queued = "Des ventes ou des mouvements de stock de ce produit attendent encore d'être envoyés. "
                               "Attendez leur envoi, puis réessayez.";
        QTest::newRow("vente") << "SALE_CREATED" << queued;
        QTest::newRow("mouvement") << "STOCK_MOVEMENT_CREATED" << queued;
        // The id written inside another product's: that one's sale holds nothing of this one.
        QTest::newRow("vente d'un autre produit") << "SALE_CREATED p12"
                                                  << "";
        QTest::newRow("panier") << "cart"
                                << "Ce produit est dans une vente mise de côté sur ce téléphone. Terminez-la ou "
                                   "supprimez-la, puis réessayez.";
        // Read through the cart's own record, as the counter keeps it: another product's id holds nothing.
        QTest::newRow("panier d'un autre produit") << "cart p12"
                                                   << "";
    }
    void deletingIsRefusedWhileTheDeviceStillHoldsTheProduct()
    {
        QFETCH(QString, holder);
        QFETCH(QString, message);
        Fixture f;
        f.known("p1");
        // What a sale and a stock movement name, as their features declare it.
        enregistrerSynchronisationDesVentes(f.t.container);
        enregistrerLesEnvoisDeStock(f.t.container);
        if (holder.startsWith("cart")) {
            // The part after the space is the product to write into the cart: "cart p12" gives
            // "p12", while "cart" alone gives an empty text and falls back to "p1".
            const QString kept = holder.section(' ', 1).isEmpty() ? "p1" : holder.section(' ', 1);
            f.exec("INSERT INTO held_carts (id, shop_id, lines_json, held_at) VALUES ('c1', 's1', ?, "
                   "'2031-01-01T10:00:00.000')",
                { QString(R"([{"productId":")" + kept
                    + R"(","productName":"Riz","unitPrice":500,"currency":"XAF","quantity":1}])") });
        } else if (holder.startsWith("SALE_CREATED")) {
            const QString sold = holder.section(' ', 1).isEmpty() ? "p1" : holder.section(' ', 1);
            // A sale names its products inside a list of items, whereas the stock movement below
            // has its product at the top level. Both shapes must be understood for the deletion to
            // be refused.
            await(f.queue.enqueue("SALE_CREATED",
                QJsonObject { { "clientSaleId", "v1" },
                    { "items", QJsonArray { QJsonObject { { "productId", sold }, { "quantity", 1 } } } } },
                "s1"));
        } else {
            await(f.queue.enqueue(holder,
                QJsonObject {
                    { "productId", "p1" }, { "kind", "ENTRY" }, { "quantity", 1 }, { "clientMovementId", "m1" } },
                "s1"));
        }
        // With no message expected, the product is free: the request must be sent once and nothing
        // may fail. The DELETE route is answered only in this branch.
        if (message.isEmpty()) {
            f.t.server.on("DELETE", products + "/p1", FakeResponse::json(QJsonObject {}));
            const std::exception_ptr failure = failureOf(f.repo->deleteProduct("p1", "s1"));
            QVERIFY2(!failure, qPrintable(messageOf(failure)));
            QCOMPARE(f.t.server.count("DELETE", products + "/p1"), 1);
            return;
        }
        QCOMPARE(messageOf(failureOf(f.repo->deleteProduct("p1", "s1"))), message);
        // The refusal is decided on the device before any request, so the server is not asked and
        // the product stays.
        QCOMPARE(f.t.server.count("DELETE", products + "/p1"), 0);
        QCOMPARE(f.count("products", "p1"), 1);
    }

    // The two ways a creation can end without success: the user gives it up from the screen, or
    // the queue stops trying after a final refusal.
    void aProductWhoseCreationWasAbandonedCanBeDeleted_data()
    {
        QTest::addColumn<bool>("givenUpByTheQueue");
        QTest::newRow("abandonnée depuis l'écran") << false;
        QTest::newRow("refusée pour de bon") << true;
    }
    // The product is created offline, so its creation is the operation waiting in the queue and
    // the server has never heard of it. Deleting it is then purely local work.
    void aProductWhoseCreationWasAbandonedCanBeDeleted()
    {
        QFETCH(bool, givenUpByTheQueue);
        Fixture f(false);
        const Product created = await(f.repo->addProduct("s1", fiche("Riz"), 0));
        const PendingOperation creation = await(f.queue.pendingOperations()).first();
        if (givenUpByTheQueue) {
            // Puts the row directly into the state of a creation refused for good, with an invalid
            // payload as its failure class and five attempts, instead of playing those attempts
            // one by one.
            f.exec("UPDATE pending_operations SET failure_class = ?, attempt_count = 5, last_error = 'invalide', "
                   "last_attempt_at = ? WHERE id = ?",
                { nomDeSorte(SortDeLOperation::chargeUtileInvalide),
                    f.t.clock.now().toLocalTime().toString(Qt::ISODateWithMs), creation.id });
        } else {
            await(f.queue.abandonner({ creation.id }));
        }
        // Back online before the deletion; offline, the absence of a DELETE request would prove
        // nothing.
        f.t.connectivity.setOnline(true);
        await(f.repo->deleteProduct(created.id, "s1"));
        QCOMPARE(f.count("products", created.id), 0);
        QCOMPARE(f.t.server.count("DELETE", products + "/" + created.id), 0);
        // The abandoned creation leaves the queue along with the product, so it cannot be sent
        // later and bring the product back.
        QVERIFY(await(f.queue.pendingOperations()).isEmpty());
    }

    // Fixes the exact JSON of the calls that take many arguments of the same type, where two
    // swapped values would still compile.
    void requestBodies()
    {
        Fixture f;
        const QJsonObject variant { { "id", "v1" }, { "productId", "p1" }, { "axis1Value", "Rouge" },
            { "salePrice", 500 }, { "currency", "XAF" }, { "currentStock", 1 } };
        f.t.server.on("PUT", products + "/p1/variants/v1", FakeResponse::json(variant));
        f.t.server.on("PUT", products + "/p1/batches/b1",
            FakeResponse::json(QJsonObject {
                { "id", "b1" }, { "productId", "p1" }, { "quantity", 3 }, { "receivedAt", "2031-01-01T08:00:00Z" } }));
        f.t.server.on("POST", products + "/p1/parts/m1/stock/adjustments", FakeResponse::empty());
        f.t.server.on("POST", products + "/p1/variants/v1/stock/adjustments", FakeResponse::empty());
        f.t.server.on("PUT", products + "/p1/parts/m1",
            FakeResponse::json(QJsonObject { { "id", "m1" }, { "name", "Cuisse" }, { "salePrice", 900 },
                { "quantityPerUnit", 2 }, { "currentStock", 0 } }));

        // The values not given are sent as explicit nulls, so the variant is replaced as a whole.
        // A part is handled differently below: its missing first argument is left out of the body.
        await(f.repo->updateVariant("Rouge", std::nullopt, "p1", std::nullopt, "s1", "v1"));
        QCOMPARE(f.t.server.requestsTo("PUT", products + "/p1/variants/v1").first().json().toObject(),
            (QJsonObject { { "axis1Value", "Rouge" }, { "axis2Value", QJsonValue::Null },
                { "salePrice", QJsonValue::Null }, { "barcode", QJsonValue::Null } }));
        // No date is sent as a null under its key, not as an empty body.
        await(f.repo->changeBatchExpiryDate("b1", std::nullopt, "p1", "s1"));
        QCOMPARE(f.t.server.requestsTo("PUT", products + "/p1/batches/b1").first().json().toObject(),
            (QJsonObject { { "expiryDate", QJsonValue::Null } }));
        // The 7 is the quantity counted on the shelf, sent as it is, and not a difference from the
        // stock known here.
        await(f.repo->adjustPartStock("m1", "p1", "s1", 7));
        QCOMPARE(f.t.server.requestsTo("POST", products + "/p1/parts/m1/stock/adjustments").first().json().toObject(),
            (QJsonObject { { "countedQuantity", 7 } }));
        await(f.repo->adjustVariantStock("Inventaire guidé", "p1", "s1", "v1", 2));
        QCOMPARE(
            f.t.server.requestsTo("POST", products + "/p1/variants/v1/stock/adjustments").first().json().toObject(),
            (QJsonObject { { "countedQuantity", 2 }, { "note", "Inventaire guidé" } }));
        // The server's answer to this call has no product id. The repository has to fill it in
        // from the call, or the stored part would belong to no product.
        const ProductPart part = await(f.repo->updatePart(std::nullopt, "Cuisse", "m1", "p1", "s1", 2, 900));
        QCOMPARE(f.t.server.requestsTo("PUT", products + "/p1/parts/m1").first().json().toObject(),
            (QJsonObject { { "name", "Cuisse" }, { "salePrice", 900 }, { "quantityPerUnit", 2 } }));
        // The part row is kept under the product it was changed for.
        QCOMPARE(part.productId, QStringLiteral("p1"));
        QCOMPARE(f.rows("SELECT product_id FROM product_parts WHERE id = 'm1'").first().value("product_id").toString(),
            QStringLiteral("p1"));
    }

    void photoIsSentKeptAndFlagged()
    {
        Fixture f;
        f.known("p1");
        f.t.server.on("POST", products + "/p1/photo", [](const RecordedRequest&) {
            QJsonObject p = serverProduct("p1");
            p.insert("hasPhoto", true);
            return FakeResponse::json(p);
        });
        // The length is given because the text is binary data. The escape ends at the P, which is
        // not a hexadecimal digit, so there is 1 byte, then "PNG", a space and "fake": 9 in all.
        const QByteArray bytes("\x89PNG fake", 9);
        const Product p = await(f.repo->uploadProductPhoto(bytes, "image/png", "produit.png", "p1", "s1"));
        QVERIFY(p.hasPhoto);
        const RecordedRequest sent = f.t.server.requestsTo("POST", products + "/p1/photo").first();
        // Only the start is compared, as a multipart type is followed by a boundary that the test
        // does not know.
        QVERIFY(sent.header("content-type").startsWith("multipart/form-data"));
        QVERIFY(sent.body.contains("name=\"photo\""));
        QVERIFY(sent.body.contains("filename=\"produit.png\""));
        QVERIFY(sent.body.contains(bytes));
        // No route answers a photo download here, so these bytes have to come from the copy kept
        // on the device when the photo was sent.
        QCOMPARE(await(f.repo->productPhoto("p1", "s1")), std::optional<QByteArray>(bytes));
        QCOMPARE(f.rows("SELECT has_photo FROM products WHERE id = 'p1'").first().value("has_photo").toInt(), 1);
        // The upload route is still answered at this point, so the failure comes from the content
        // type, which is not a valid one.
        QVERIFY(failureOf(f.repo->uploadProductPhoto(bytes, "pas un type", "x", "p1", "s1")));
    }

    // The three sources of the sentence shown after a failed action: the text of a state error,
    // the message in the server's answer, and the caller's fallback for an error of any other
    // kind.
    void messageOfAFailedAction_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("état") << "state"
                              << "Ce produit n'est pas sur ce téléphone.";
        QTest::newRow("message du serveur") << "blank"
                                            << "Refusé par le serveur";
        QTest::newRow("rien") << "other"
                              << "Repli";
    }
    // The exceptions are built by hand, without a repository or a server, since the function under
    // test only looks at the error it is given. For the last kind the text "x" of the exception
    // must not be shown.
    void messageOfAFailedAction()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        std::exception_ptr error;
        if (kind == "state")
            error = std::make_exception_ptr(StateError(expected));
        else if (kind == "blank")
            error = std::make_exception_ptr(
                HttpError::answered("PUT", "/x", 409, QJsonObject { { "message", "Refusé par le serveur" } }));
        else
            error = std::make_exception_ptr(std::runtime_error("x"));
        QCOMPARE(messageActionProduit(error, "Repli"), expected);
    }
};

QUARNET_GUILESS_TEST(TestCatalogChanges)

} // namespace tst_catalog_changes

#include "tst_catalog_changes.moc"
