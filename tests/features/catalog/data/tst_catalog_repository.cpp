/*
 * Checks the catalogue repository against a fake server, a temporary database and a clock moved by
 * hand: when it reads the server again, what a failed or partial read leaves stored, and what
 * local reads give once unsent operations are applied. A typical test serves JSON answers, awaits
 * a refresh that stores them, then writes rows through SQL or queues operations and compares the
 * next reads. The products kept in memory for searching are compared with a plain SQL query over
 * the same tables, so both must agree on contents, order and corrected stock. Answers have to be
 * set before the refresh that fetches them.
 */
#include "catalog_fixture.h"
#include "core/local_db/recherche_pliee.h"
#include "core/network/api_client.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/scan/code_lu.h"
#include "core/session/session_store.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/sync_queue_service.h"
#include "demo_api.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/copie_des_produits.h"
#include "features/catalog/domain/pending_stock.h"
#include "features/catalog/domain/product_search.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace tst_catalog_repository {

namespace {

// These paths serve both to register the fake answers and to count the requests received, so they
// have to match what the repository asks for shop s1.
const QString productsPath = QStringLiteral("/api/shops/s1/products");
const QString variantsPath = QStringLiteral("/api/shops/s1/product-variants");
const QString batchesPath = QStringLiteral("/api/shops/s1/stock/batches");

// Text that does not parse, or that holds something other than an object, gives an empty object
// and no error. A typing mistake in a raw payload below therefore shows up as an operation without
// effect, not as a failure here.
QJsonObject json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The barcode key is left out when the text is empty, so the product has no code at all. A test
// that needs a code present but empty inserts it itself, as the product a12 does further down.
QJsonObject productJson(const QString& id, const QString& name, double stock = 10, const QString& barcode = {})
{
    QJsonObject p { { "id", id }, { "shopId", "s1" }, { "name", name }, { "salePrice", 500 }, { "currency", "XAF" },
        { "currentStock", stock }, { "active", true } };
    if (!barcode.isEmpty())
        p.insert("barcode", barcode);
    return p;
}

// The id doubles as the value on the first axis, so variants with different ids also differ by
// their axis value. The shop is not given here: it is known only from the path that serves the
// list.
QJsonObject variantJson(const QString& id, const QString& productId, double stock, const QString& barcode = {})
{
    QJsonObject v { { "id", id }, { "productId", productId }, { "axis1Value", id }, { "salePrice", 500 },
        { "currency", "XAF" }, { "currentStock", stock }, { "active", true } };
    if (!barcode.isEmpty())
        v.insert("barcode", barcode);
    return v;
}

// Batches made here share one reception time, so an order expected between two of them has to come
// from something else, such as the expiry date.
QJsonObject batchJson(
    const QString& id, const QString& productId, double quantity, const QString& expiry, bool expiringSoon = false)
{
    return { { "id", id }, { "productId", productId }, { "quantity", quantity }, { "expiryDate", expiry },
        { "expiringSoon", expiringSoon }, { "receivedAt", "2026-01-10T08:00:00Z" } };
}

// Comparing the resulting lists checks the order of the products as well as which ones are there.
QStringList ids(const QList<Product>& products)
{
    return valeursDe(products, &Product::id);
}

QStringList ids(const ProductList& products)
{
    return ids(products.toList());
}

// A repository over a fresh database and the fake server. Each fixture starts on a later day than the last,
// so that what earlier tests sent or signalled never looks newer than this test's reads.
struct Fixture : CatalogueDeTest
{
    Fixture() : CatalogueDeTest(true, unJourDePlus(QDate(2030, 1, 1)))
    {
        // Two plain products without codes, variants or batches are enough for the tests about
        // when to read. The others call serve again before their first refresh, which replaces
        // these answers.
        serve({ productJson("p1", "Riz 5 kg"), productJson("p2", "Sucre 1 kg") }, {}, {});
    }

    // The three lists are set together so that no answer of a previous call is left beside the new
    // ones. A test that wants one of the reads to fail calls this first and then sets that path
    // again, since the last answer set is the one given.
    void serve(const QJsonArray& products, const QJsonArray& variants, const QJsonArray& batches)
    {
        t.server.on("GET", productsPath, FakeResponse::json(products));
        t.server.on("GET", variantsPath, FakeResponse::json(variants));
        t.server.on("GET", batchesPath, FakeResponse::json(batches));
    }

    // Counts the requests that reached the server, failed ones included. A refresh that is
    // skipped, made offline or joined to one already running leaves the number unchanged, which is
    // how the tests tell them apart.
    int productReads() const { return t.server.count("GET", productsPath); }

    void enqueue(const QString& type, const QByteArray& payload, const QString& shop = QStringLiteral("s1"))
    {
        await(queue.enqueue(type, json(payload), shop));
        t.clock.advance(1000); // keeps the operations' order
    }

    // The search as one query by condition over the tables, the way it ran before the products were kept in
    // memory: the reference the copy's answers must equal, order included.
    QList<Product> searchByQuery(bool includeInactive, const QString& search)
    {
        // Conditions and arguments grow side by side: SQLite binds the question marks from left to
        // right, so each argument must be appended in the same order as its condition. For one key
        // that gives the shop, the folded text, the key, then the shop and the key again for each
        // of the two tables.
        QString where = QStringLiteral("shop_id = ?");
        QVariantList arguments { "s1" };
        if (!includeInactive)
            where += QStringLiteral(" AND active = 1");
        // A search made of spaces alone becomes empty here, so no condition is added and the
        // shop's whole list comes back.
        const QString q = plierPourRecherche(search.trimmed());
        if (!q.isEmpty()) {
            // Dots, underscores and slashes are taken out of the typed text only, while the stored
            // codes lose their spaces and hyphens in SQL. Typing "ab.12/34" can therefore meet the
            // stored "AB-12 34", whereas a dot in a stored code such as "RL.1" stays in it.
            const QString k = plierPourRecherche(cleSouple(q)).remove(QRegularExpression(QStringLiteral("[._/]")));
            QStringList keys;
            // A search such as "_" leaves nothing to look for among the codes. An empty key is
            // contained in any code, so it is not added and the name alone decides.
            if (!k.isEmpty())
                keys.append(k);
            // A zero followed by 7 to 13 digits, so 8 to 14 digits in all, is also looked for
            // without its leading zeros. "06123456789012" adds the key "6123456789012" and finds a
            // code stored without the zero; "0061234" has only 7 digits and stays a single key.
            if (QRegularExpression(QStringLiteral("^0\\d{7,13}$")).match(k).hasMatch())
                keys.append(QString(k).remove(QRegularExpression(QStringLiteral("^0+"))));
            // Stored codes are compared without spaces or hyphens: "UNI-TE 42" is searched as
            // "UNITE42".
            const QString code = sqlContientLaRecherche(QStringLiteral("REPLACE(REPLACE(barcode, ' ', ''), '-', '')"));
            QStringList anyOf { sqlContientLaRecherche(QStringLiteral("name")) };
            arguments.append(q);
            for (const QString& key : keys) {
                anyOf.append(code);
                arguments.append(key);
                // The code of a variant or of a part brings back the product that owns it. These
                // subqueries do not look at the active column, so the code of an inactive variant
                // or part still finds its product, and the copy must do the same.
                for (const char* table : { "product_variants", "product_parts" }) {
                    anyOf.append(QStringLiteral("id IN (SELECT product_id FROM ") + QLatin1String(table)
                        + QStringLiteral(" WHERE shop_id = ? AND ") + code + QLatin1Char(')'));
                    arguments << "s1" << key;
                }
            }
            where += QStringLiteral(" AND (") + anyOf.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        // The condition and its arguments are captured by value, so the closure given to the
        // database holds its own copies and does not lean on the locals of this function.
        LocalDatabase* local = await(db.helper().database());
        const QList<Product> found = await(local->run([where, arguments](SqlExecutor& sql) {
            QList<Product> products;
            // Products of the same name come in the order of their rowid. The order of the ids
            // plays no part, and several tests below give equal names to products to check just
            // that.
            for (const SqlRow& row : sql.rawQuery(QStringLiteral("SELECT * FROM products WHERE ") + where
                         + QStringLiteral(" ORDER BY name ASC, rowid ASC"),
                     arguments))
                products.append(Product::fromRow(row));
            return completerLesProduits(sql, QStringLiteral("s1"), products);
        }));
        // Unsent operations are applied last, to the products already found: the tables keep the
        // stock as stored, and the correction exists only in what is returned. Only the operations
        // queued for s1 are taken.
        return produitsAvecStockEnAttente(await(queue.pendingOperations("s1", typesDesGestesDeStock())), found);
    }
};

} // namespace

// Qt Test runs each private slot as a test, apart from those whose name ends in _data, which
// supply the rows for the slot of the same name. A slot with rows runs once for each, and as it
// builds its database and server locally, no row sees what another one stored.
class TestCatalogRepository : public QObject
{
    Q_OBJECT
private slots:
    // The two rows stand on either side of the limit, which is inclusive: at 119,999 ms the last
    // read still counts as fresh, and at 120,000 ms it is due again.
    void readAgainOnlyWhenDue_data()
    {
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<int>("reads");
        QTest::newRow("119.999 s") << qint64(119'999) << 1;
        QTest::newRow("120 s") << qint64(120'000) << 2;
    }
    void readAgainOnlyWhenDue()
    {
        QFETCH(qint64, waitMs);
        QFETCH(int, reads);
        Fixture f;
        const CatalogRefresh first = await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(ids(first.products), (QStringList { "p1", "p2" }));
        QVERIFY(!first.variantsStale);
        const QUrlQuery query = f.t.server.requestsTo("GET", productsPath).first().query;
        // Inactive products are asked for as well, since the local copy has to be able to list
        // them when a caller wants them.
        QCOMPARE(query.queryItemValue("includeInactive"), QStringLiteral("true"));
        f.t.clock.advance(waitMs);
        const int before = f.t.server.requestCount();
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), reads);
        // A refresh that is not due must send nothing at all, so the total number of requests is
        // compared and not just those for the products.
        if (reads == 1)
            QCOMPARE(f.t.server.requestCount(), before);
    }

    // Goes through three things that make a fresh catalogue due again well before the 120 seconds
    // are over. The expected number of reads rises by one for each, from 1 to 4.
    void sentOperationChangeSignalAndForgettingMakeItDue()
    {
        Fixture f;
        await(f.repo->refreshFromBackend("s1"));
        // Moving the clock first makes the signal strictly later than the read before it. The
        // signal is given on the class and not on this repository, hence the need for each fixture
        // to start on a later day.
        f.t.clock.advance(1000);
        CatalogRepository::signalerUnChangementDuCatalogue(f.t.clock);
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), 2);

        f.t.clock.advance(1000);
        f.t.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject {}));
        f.enqueue("SALE_CREATED", R"({"items":[]})");
        // The operation counts once it has been sent, so the handler really posts the sale. The
        // lambda refers to the fixture, which outlives the flush because the flush is awaited
        // here.
        await(f.queue.flushPending({ "SALE_CREATED" }, [&f](PendingOperation) -> QCoro::Task<> {
            co_await f.t.container.read(apiClientProvider).post("/api/shops/s1/sales");
        }));
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), 3);
        // One sent operation makes the catalogue due once: the read that followed it covers it,
        // and the next refresh finds nothing newer.
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), 3);

        // The clock does not move here, so the new read can come only from forgetting the earlier
        // ones.
        f.repo->oublierLesRelectures();
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), 4);
    }

    // The catalogue has to be registered in the container before the warm-up starts, otherwise the
    // warm-up does not know of it. The products are then read through the container's own
    // repository, which shows that they were stored and not merely fetched.
    void warmUpReadsTheCatalogue()
    {
        Fixture f;
        f.t.signIn("EMPLOYEE");
        enregistrerLeCatalogue(f.t.container);
        await(f.t.container.read(cacheWarmerProvider).prechauffer("s1", "EMPLOYEE"));
        QCOMPARE(f.productReads(), 1);
        QCOMPARE(ids(await(f.t.container.read(catalogRepositoryProvider).localProducts("s1"))),
            (QStringList { "p1", "p2" }));
    }

    // Runs the repository over the demo server's own data instead of the small lists above, so
    // that a demo shop left without products, expiring batches or a well-known item to search for
    // is noticed.
    void demoShopsHaveAWholeCatalogue()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        DemoApi demo(t.server);
        ApiClient& api = t.container.read(apiClientProvider);
        const QJsonObject session
            = await(api.post("/api/auth/login",
                        QJsonObject { { "identifier", DemoApi::ownerEmail }, { "password", DemoApi::ownerPassword } }))
                  .data.toObject();
        t.signIn();
        // The tokens given by the demo login replace those of the test session. This comes after
        // signIn and before the first refresh, so that the catalogue is asked for with tokens the
        // demo server issued.
        await(t.container.read(sessionStoreProvider)
                  .updateTokens(session.value("accessToken").toString(), session.value("refreshToken").toString()));
        CatalogRepository repo(api, db.helper(), t.clock);
        for (const QString shop : { "shop-demo-1", "shop-demo-2" }) {
            const CatalogRefresh refresh = await(repo.refreshFromBackend(shop));
            QVERIFY(!refresh.variantsStale);
            // The message prints the number of products found, which a bare check would not tell
            // on failure.
            QVERIFY2(refresh.products.size() > 100, qPrintable(QString::number(refresh.products.size())));
            QVERIFY(!await(repo.localExpiringBatches(shop)).isEmpty());
            const QList<Product> found = await(repo.localProducts(shop, false, QStringLiteral("castel")));
            // The barcode is optional, so its use as a condition here asks only that the product
            // has one, whatever its value.
            QVERIFY(std::any_of(found.cbegin(), found.cend(),
                [](const Product& p) { return p.name == QStringLiteral("Castel Beer 65 cl") && p.barcode; }));
        }
    }

    // Even a forced refresh sends nothing when there is no network: it gives the stored products
    // instead of failing, and the number of reads stays at 1.
    void offlineReadsTheLocalCopy()
    {
        Fixture f;
        await(f.repo->refreshFromBackend("s1"));
        f.t.connectivity.setOnline(false);
        const CatalogRefresh offline = await(f.repo->refreshFromBackend("s1", true));
        QCOMPARE(ids(offline.products), (QStringList { "p1", "p2" }));
        QCOMPARE(f.productReads(), 1);
    }

    void oneReadPerShopAndForcedReadsChainOnce_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::newRow("first succeeds") << 200;
        QTest::newRow("first fails") << 500;
    }
    // Four refreshes are started before any is awaited. The second joins the first; the forced one
    // cannot be content with a read begun before it was asked for, so it waits and starts another;
    // the fourth joins that one. Four calls thus make two requests, whether or not the first
    // succeeds.
    void oneReadPerShopAndForcedReadsChainOnce()
    {
        QFETCH(int, firstStatus);
        Fixture f;
        int served = 0;
        // The delay keeps the first answer on its way while the other calls are made; with an
        // immediate one there might be nothing left to share. The counter gives the chosen status
        // to the first request and 200 to those after it.
        f.t.server.on("GET", productsPath, [&served, firstStatus](const RecordedRequest&) {
            const int status = served++ == 0 ? firstStatus : 200;
            return FakeResponse::json(QJsonArray { productJson("p1", "Riz") }, status).delayed(50);
        });
        auto first = f.repo->refreshFromBackend("s1");
        auto shared = f.repo->refreshFromBackend("s1");
        auto forced = f.repo->refreshFromBackend("s1", true);
        auto sharesForced = f.repo->refreshFromBackend("s1");
        const std::exception_ptr firstFailure = failureOf(std::move(first));
        const std::exception_ptr sharedFailure = failureOf(std::move(shared));
        // Callers that share a read also share its failure, whereas the forced read made after it
        // is not affected and gives its own products.
        QCOMPARE(bool(firstFailure), firstStatus != 200);
        QCOMPARE(bool(sharedFailure), firstStatus != 200);
        QCOMPARE(ids(await(std::move(forced)).products), QStringList { "p1" });
        QCOMPARE(ids(await(std::move(sharesForced)).products), QStringList { "p1" });
        QCOMPARE(f.productReads(), 2);
    }

    // Each row spoils the products' answer in a different way: refused, of the wrong shape,
    // missing fields, never received, holding an oversized name or cut in the middle of its
    // compressed bytes. All must lead to the same result, a failure that leaves the stored
    // catalogue as it was.
    void failedProductReadWritesNothingAndKeepsTheLastRead_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("server error") << FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500);
        QTest::newRow("not a list") << FakeResponse::json(QJsonObject { { "id", "p9" } });
        QTest::newRow("bad record") << FakeResponse::json(QJsonArray { QJsonObject { { "id", "p9" } } });
        QTest::newRow("no answer") << FakeResponse::dropped();
        QTest::newRow("a name of 100 000 characters")
            << FakeResponse::json(QJsonArray { productJson("p9", QString(100'000, 'n')) });
        QTest::newRow("cut when compressed")
            << FakeResponse::json(QJsonArray { productJson("p9", "Sel") }).gzipped().cut(20);
    }
    void failedProductReadWritesNothingAndKeepsTheLastRead()
    {
        QFETCH(FakeResponse, answer);
        Fixture f;
        f.serve(
            { productJson("p1", "Riz") }, { variantJson("v1", "p1", 3) }, { batchJson("b1", "p1", 4, "2030-06-01") });
        await(f.repo->refreshFromBackend("s1"));
        // The variants and batches are now served as empty lists. If the refresh stored them in
        // spite of the failed products, their rows would disappear and the counts below would fall
        // to 0. The bad answer is set afterwards because serve also sets the products' path.
        f.serve({}, {}, {});
        f.t.server.on("GET", productsPath, answer);
        f.t.clock.advance(10'000);
        // The refresh is forced because only 10 seconds have passed, too few for an ordinary one
        // to ask the server again.
        QVERIFY(failureOf(f.repo->refreshFromBackend("s1", true)));
        // The count is taken after the failure, so the last check does not depend on how many
        // requests the failed read made. By then 20 seconds have passed since the successful read,
        // still under the limit of 120.
        const int reads = f.productReads();
        QCOMPARE(f.rows("SELECT id FROM products").size(), 1);
        QCOMPARE(f.rows("SELECT id FROM product_variants").size(), 1);
        QCOMPARE(f.rows("SELECT id FROM stock_batches").size(), 1);
        // Still fresh from the first read.
        f.t.clock.advance(10'000);
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), reads);
    }

    // The last two columns are the rows expected in each table after one of the two reads has
    // failed. A refused read does not prevent the other list from being stored.
    void failedVariantsOrBatchesLeaveTheCatalogueStale_data()
    {
        QTest::addColumn<bool>("variantsFail");
        QTest::addColumn<FakeResponse>("failure");
        QTest::addColumn<int>("variants");
        QTest::addColumn<int>("batches");
        QTest::newRow("variants refused") << true << FakeResponse::json(QJsonObject {}, 503) << 0 << 1;
        // Stored in turn: the batches wait for the next read.
        QTest::newRow("variants malformed") << true << FakeResponse::json(QJsonObject { { "id", "v" } }) << 0 << 0;
        QTest::newRow("batches refused") << false << FakeResponse::json(QJsonObject {}, 500) << 1 << 0;
    }
    // Failing to read variants or batches does not make the refresh fail as the products do: it
    // returns the products and marks the result as stale.
    void failedVariantsOrBatchesLeaveTheCatalogueStale()
    {
        QFETCH(bool, variantsFail);
        QFETCH(FakeResponse, failure);
        QFETCH(int, variants);
        QFETCH(int, batches);
        Fixture f;
        f.serve({ productJson("p1", "Riz"), productJson("p2", "Sel") }, { variantJson("v1", "p1", 3) },
            { batchJson("b1", "p1", 4, "2030-06-01") });
        f.t.server.on("GET", variantsFail ? variantsPath : batchesPath, failure);
        const CatalogRefresh refresh = await(f.repo->refreshFromBackend("s1"));
        QVERIFY(refresh.variantsStale);
        QCOMPARE(ids(refresh.products), (QStringList { "p1", "p2" }));
        // The read that answered is stored all the same.
        QCOMPARE(f.rows("SELECT id FROM product_variants").size(), variants);
        QCOMPARE(f.rows("SELECT id FROM stock_batches").size(), batches);
        // Neither forced nor preceded by a move of the clock, this refresh still reads the server
        // again, because an incomplete read does not count as fresh.
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(f.productReads(), 2);
    }

    // The catalogue is read under its own bound, larger than an ordinary answer's; beyond it, the read fails
    // with a French reason and the device keeps its copy.
    void theCatalogueHasABoundOfItsOwn()
    {
        Fixture f;
        // A single record already exceeds 100 bytes, so the first refresh can succeed only if the
        // ordinary bound is not the one applied. Sixty records of more than 100 bytes go beyond
        // 6,000 and so past the catalogue's 4,000.
        f.t.container.read(apiClientProvider).setAnswerBounds({ .catalogueBytes = 4000, .jsonBytes = 100 });
        QJsonArray products;
        for (int i = 0; i < 20; ++i)
            products.append(productJson(QString("p%1").arg(i), "Riz parfumé 5 kg"));
        f.serve(products, {}, {});
        QCOMPARE(await(f.repo->refreshFromBackend("s1")).products.size(), 20);

        for (int i = 20; i < 60; ++i)
            products.append(productJson(QString("p%1").arg(i), "Riz parfumé 5 kg"));
        f.serve(products, {}, {});
        f.t.clock.advance(10'000);
        const auto failure = failureOf(f.repo->refreshFromBackend("s1", true));
        // The fallback text differs from the expected sentence, so this holds only if the failure
        // carries its own reason.
        QCOMPARE(serverMessageOr(failure, "repli"),
            QStringLiteral(
                "Réponse du serveur trop volumineuse pour ce téléphone : elle n'a pas été prise en compte."));
        QCOMPARE(f.rows("SELECT id FROM products").size(), 20);
    }

    // Compares a second server answer with rows and operations that exist only on the device.
    // Anything the server no longer lists must go, except what still waits to be sent, and
    // declarations not yet sent must win over the older state the server gives.
    void refreshKeepsWhatTheDeviceHasNotSent()
    {
        Fixture f;
        f.serve({ productJson("p1", "Riz"), productJson("p2", "Yaourt"), productJson("p3", "Pagne") },
            { variantJson("v-old", "p3", 2), variantJson("v-gone", "p3", 1) },
            { batchJson("b-old", "p2", 5, "2030-06-01"), batchJson("b-gone", "p2", 1, "2030-06-01") });
        await(f.repo->refreshFromBackend("s1"));
        LocalDatabase* local = await(f.db.helper().database());
        // This product has no operation in the queue: its pending_sync mark is what tells it apart
        // from a product the server has removed. The variant and the batch inserted next have no
        // such mark and are recognised through the queued operations that name them.
        Product pending = Product::fromJson(productJson("local-1", "Nouveau produit"));
        QVariantMap row = pending.toRow();
        row.insert("pending_sync", 1);
        await(local->insert("products", row));
        await(
            local->execute("INSERT INTO product_variants (id, shop_id, product_id, axis1_value, sale_price, currency, "
                           "current_stock) VALUES ('v-new', 's1', 'p3', 'Rouge', 500, 'XAF', 4)"));
        await(local->execute("INSERT INTO stock_batches (id, shop_id, product_id, quantity, received_at) VALUES "
                             "('b-new', 's1', 'p2', 7, '2030-01-01T08:00:00.000')"));
        f.enqueue("VARIANT_ADDED", R"({"productId":"p3","variant":{"id":"v-new"}})");
        f.enqueue("BATCH_RECEIVED", R"({"productId":"p2","batch":{"id":"b-new"}})");
        f.enqueue("BATCH_TRACKING_ENABLED", R"({"productId":"p2"})");
        // The second label is made of spaces, which must count as having no second axis.
        f.enqueue("VARIANTS_DECLARED", R"({"productId":"p1","axis1Label":"Format","axis2Label":"  ","variants":[]})");

        // Missing from this answer are local-1, v-new and b-new, which the device has yet to send,
        // and v-gone and b-gone, which the server has dropped. Only the first three may remain.
        f.serve({ productJson("p1", "Riz", 8), productJson("p2", "Yaourt", 99), productJson("p3", "Pagne") },
            { variantJson("v-old", "p3", 2) }, { batchJson("b-old", "p2", 5, "2030-06-01") });
        const CatalogRefresh refresh = await(f.repo->refreshFromBackend("s1", true));
        // The list follows the names: Nouveau produit, Pagne, Riz, Yaourt. The positions 2 and 3
        // used below rest on that order.
        QCOMPARE(ids(refresh.products), (QStringList { "local-1", "p3", "p1", "p2" }));
        QStringList variantes;
        for (const SqlRow& r : f.rows("SELECT id FROM product_variants ORDER BY id"))
            variantes << r.value("id").toString();
        QCOMPARE(variantes, (QStringList { "v-new", "v-old" }));
        QCOMPARE(f.rows("SELECT id FROM stock_batches").size(), 2);
        const Product yaourt = refresh.products.at(3);
        QVERIFY(yaourt.tracksBatches);
        // With batch tracking on, the stock is the sum of the batches, 5 from the server and 7
        // received here, and not the 99 the server gave for the product.
        QCOMPARE(yaourt.currentStock, 12.0);
        const Product riz = refresh.products.at(2);
        QCOMPARE(riz.variantAxis1Label, QStringLiteral("Format"));
        QCOMPARE(riz.variantAxis2Label, std::nullopt);
        // Declared with an axis but no variants yet, the product takes its stock from them, hence
        // 0 although the server says 8.
        QCOMPARE(riz.currentStock, 0.0);
        QCOMPARE(riz.variantStock, 0.0);
        QCOMPARE(riz.variantCount, 0);

        // Once the server lists it, the product created here is no longer pending.
        f.serve({ productJson("local-1", "Nouveau produit") }, {}, {});
        await(f.repo->refreshFromBackend("s1", true));
        QCOMPARE(
            f.rows("SELECT pending_sync FROM products WHERE id = 'local-1'").first().value("pending_sync").toInt(), 0);
    }

    // The four products cover a composed one with a part, a composed one without any, one with an
    // axis and two variants, and one with an axis and none. The absent parts and variants must
    // give empty lists and zeros, not a failure.
    void composedProductsGetTheirPartsAndVariantTotals()
    {
        Fixture f;
        QJsonObject cigarettes = productJson("c", "Cigarettes", 0);
        cigarettes.insert("composed", true);
        // The server left the part's product out: it still belongs to the product that lists it.
        cigarettes.insert("parts",
            QJsonArray { QJsonObject { { "id", "c1" }, { "name", "Unité" }, { "salePrice", 100 },
                { "quantityPerUnit", 20 }, { "currentStock", 50 }, { "barcode", "UNI-TE 42" } } });
        QJsonObject vide = productJson("e", "Menu vide", 0);
        vide.insert("composed", true);
        QJsonObject tshirt = productJson("t", "T-shirt", 0);
        tshirt.insert("variantAxis1Label", "Taille");
        QJsonObject nu = productJson("n", "Nu", 0);
        nu.insert("variantAxis1Label", "Taille");
        f.serve({ cigarettes, vide, tshirt, nu }, { variantJson("M", "t", 2), variantJson("L", "t", 3) }, {});
        const QList<Product> products = await(f.repo->refreshFromBackend("s1")).products.toList();
        QCOMPARE(ids(products), (QStringList { "c", "e", "n", "t" }));
        QCOMPARE(products.at(0).parts.size(), 1);
        // The part has 50 units in stock and each product takes 20: 50 / 20 = 2.5, of which 2
        // whole products can be made. The product's own stock of 0 is not what counts.
        QCOMPARE(products.at(0).stockOnHand(), 2.0);
        QVERIFY(products.at(1).parts.isEmpty());
        QCOMPARE(products.at(2).variantStock, 0.0);
        QCOMPARE(products.at(2).variantCount, 0);
        // The variant totals add up both variants, 2 + 3 = 5. The T-shirt comes last by name,
        // after Nu.
        QCOMPARE(products.at(3).variantStock, 5.0);
        QCOMPARE(products.at(3).variantCount, 2);
        // Found by its part's code typed without separators.
        QCOMPARE(ids(await(f.repo->localProducts("s1", false, QStringLiteral("unite42")))), QStringList { "c" });
    }

    // A false in the last column marks searches that succeed through a variant's code or through a
    // code typed differently from the stored one, which the plain filter is not expected to find.
    void searchByNameAndCodes_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<bool>("alsoInMemory"); // the counter's search, by name and product barcode only
        QTest::newRow("name, any case") << QStringLiteral(" SUCRE ") << QStringList { "p2" } << true;
        QTest::newRow("leading zero dropped") << QStringLiteral("0612345678") << QStringList { "p1" } << false;
        QTest::newRow("spaces and hyphens") << QStringLiteral("ab-12 34") << QStringList { "p3" } << false;
        QTest::newRow("variant code") << QStringLiteral("VAR-77") << QStringList { "p4" } << false;
        // The names follow the order of their character codes, so Étoile comes after Sucre: the
        // accented capital lies beyond the ASCII letters.
        QTest::newRow("blank lists all") << QStringLiteral("   ")
                                         << QStringList { "p3", "p4", "p1", "p7", "p6", "p2", "p5" } << true;
        QTest::newRow("nothing") << QStringLiteral("whisky") << QStringList {} << true;
        QTest::newRow("accented capital from small letters")
            << QStringLiteral("étoile") << QStringList { "p5" } << true;
        QTest::newRow("accented capital typed") << QStringLiteral("ÉTOILE DU") << QStringList { "p5" } << true;
        QTest::newRow("accents count") << QStringLiteral("etoile") << QStringList {} << true;
        // The percent sign and the underscore are wildcards for SQL's LIKE. Taken as such they
        // would match far more names, so each must find only the product whose name contains it.
        QTest::newRow("percent sign") << QStringLiteral("%") << QStringList { "p6" } << true;
        QTest::newRow("percent in a word") << QStringLiteral("100%") << QStringList { "p6" } << true;
        QTest::newRow("underscore") << QStringLiteral("_") << QStringList { "p7" } << true;
    }
    void searchByNameAndCodes()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        QFETCH(bool, alsoInMemory);
        Fixture f;
        QJsonObject pagne = productJson("p4", "Pagne");
        pagne.insert("variantAxis1Label", "Motif");
        f.serve({ productJson("p1", "Riz", 1, "612345678"), productJson("p2", "Sucre"),
                    productJson("p3", "Huile", 1, "AB-12-34"), pagne, productJson("p5", "Étoile du Sud"),
                    productJson("p6", "Savon 100% karité", 1, "100100"), productJson("p7", "Riz_long") },
            { variantJson("v", "p4", 1, "var 77") }, {});
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(ids(await(f.repo->localProducts("s1", false, search))), found);
        if (alsoInMemory)
            QCOMPARE(ids(filterProductsBySearch(await(f.repo->localProducts("s1")), search)), found);
    }

    // No result is written here since the query supplies it. The texts aim at places where two
    // ways of searching easily part: case changes that lengthen a letter, accents composed or
    // combined, shelf names, which the query does not search, codes with leading zeros, and
    // wildcards.
    void searchGivesWhatAQueryByConditionGave_data()
    {
        QTest::addColumn<QString>("search");
        for (const char* search :
            { "riz", "RIZ PARFUMÉ", "parfume", "é", "É", "étoile du", "œufs", "ŒUFS", "straße", "STRASSE", "İstanbul",
                "i̇stanbul", "café", "Cafe\u0301", "Épicerie", "boissons", "Hygiène", "%", "100%", "0%", "_", "riz_",
                "6123456789012", "06123456789012", "00061234", "0061234", "ab1234", "AB-12 34", "ab.12/34", "var77",
                "var 88", "unite42", "pq-9", "00000000", "60w", "w", "   riz   ", "   ", "zz" })
            QTest::newRow(search) << QString::fromUtf8(search);
    }
    void searchGivesWhatAQueryByConditionGave()
    {
        QFETCH(QString, search);
        Fixture f;
        const auto product = [](const QString& id, const QString& name, const QString& barcode, const QString& shelf,
                                 bool active = true) {
            QJsonObject p = productJson(id, name, 10, barcode);
            p.insert("category", shelf);
            p.insert("active", active);
            return p;
        };
        QJsonObject pagne = product("a13", "Pagne wax", QString(), "Textile");
        pagne.insert("variantAxis1Label", "Motif");
        QJsonObject cigarettes = product("a14", "Cigarettes", QString(), "Tabac");
        cigarettes.insert("composed", true);
        cigarettes.insert("parts",
            QJsonArray {
                QJsonObject { { "id", "m1" }, { "productId", "a14" }, { "name", "Unité" }, { "salePrice", 100 },
                    { "quantityPerUnit", 20 }, { "currentStock", 50 }, { "barcode", "UNI-TE 42" } },
                QJsonObject { { "id", "m2" }, { "productId", "a14" }, { "name", "Paquet" }, { "salePrice", 900 },
                    { "quantityPerUnit", 1 }, { "currentStock", 5 }, { "barcode", "PQ 9" }, { "active", false } } });
        QJsonObject ampoule = product("a12", "Ampoule 60W", QString(), "Quincaillerie");
        // Present but empty, unlike the codes productJson leaves out, so both kinds of product
        // without a usable code are compared.
        ampoule.insert("barcode", "");
        // An inactive variant with a code of its own: the query finds its product by "var 88", so
        // the copy has to as well.
        QJsonObject variant = variantJson("v2", "a13", 1, "VAR-88");
        variant.insert("active", false);
        // Three products share the name Riz parfumé 5 kg, and a0 is served after a1 and a3
        // although its id sorts before theirs. Ties settled by id instead of rowid would put it
        // first and show up as a difference.
        f.serve({ product("a1", "Riz parfumé 5 kg", "6123456789012", "Épicerie"),
                    product("a2", "RIZ PARFUMÉ 25 KG", "0061234", "Épicerie"),
                    product("a3", "Riz parfumé 5 kg", "AB-12 34", "Épicerie"),
                    product("a4", "Eau minérale", QString(), "Boissons"),
                    product("a5", "ÉTOILE du Sud", "100-100", "Boissons"),
                    product("a6", "Savon 100% karité", "100100", "Hygiène"),
                    product("a7", "Riz_long", "RL.1", "Hygiène", false), product("a8", "Œufs frais", "0%", "Frais"),
                    product("a9", "Straße Kaffee", QString(), "Épicerie"),
                    product("a10", "İstanbul lokum", QString(), "Épicerie"),
                    product("a11", QStringLiteral("Cafe\u0301 moulu"), QString(), "Épicerie", false), ampoule, pagne,
                    cigarettes, product("a0", "Riz parfumé 5 kg", QString(), "Épicerie"),
                    // UTF-16 and UTF-8 order these two apart: the list follows SQLite's, UTF-8's.
                    product("a15", QStringLiteral("\U0001F600 Bonbons"), QString(), "Épicerie"),
                    product("a16", QStringLiteral("\uE000 Divers"), QString(), "Épicerie") },
            { variantJson("v1", "a13", 1, "var 77"), variant }, {});
        await(f.repo->refreshFromBackend("s1"));
        // With this sale waiting, the comparison of whole products also covers corrected stock: a1
        // goes from 10 to 6, and a14 is composed, so its parts are concerned.
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"a1","quantity":4},{"productId":"a14","quantity":1}]})");
        for (const bool includeInactive : { false, true }) {
            const QList<Product> expected = f.searchByQuery(includeInactive, search);
            const QList<Product> found = await(f.repo->localProducts("s1", includeInactive, search));
            // The ids are compared first because a missing or misplaced product is easier to read
            // there than in a comparison of whole products.
            QCOMPARE(ids(found), ids(expected));
            QCOMPARE(found, expected);
            // The screen's path: the same products read through their positions, none copied.
            const ProduitsTrouves vue = await(f.repo->findLocalProducts("s1", includeInactive, search));
            QCOMPARE(QList<Product>(vue.begin(), vue.end()), expected);
            QVERIFY(vue == ProduitsTrouves(expected));
        }
        // The counter's search through the copy: what filtering its list by name and barcode gave.
        const ProduitsCherchables cherchables = await(f.repo->localProductsToSearch("s1"));
        QCOMPARE(cherchables.produits, await(f.repo->localProducts("s1")));
        QList<Product> auComptoir;
        // The search gives positions and not products. They index the counter's list obtained from
        // the same call, so the two must be used together.
        for (const int i : cherchables.copie->chercherParmiLesActifs(search))
            auComptoir.append(cherchables.produits.at(i));
        QCOMPARE(ids(auComptoir), ids(filterProductsBySearch(cherchables.produits.toList(), search)));
    }

    // Each write through SQL, then what the copy must show: every read equal to the query by condition, and
    // the products the write did not touch still those of the copy (it was not read again whole).
    void theCopyFollowsTheRowsWrittenOneByOne_data()
    {
        // The second column names the products a write is allowed to change. Those outside it must
        // still share their data with what was read before the write.
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("touched");
        QTest::newRow("renamed, moves in the order")
            << QStringList { "UPDATE products SET name = 'Aubergine' WHERE id = 'p3'" } << QStringList { "p3" };
        QTest::newRow("new code") << QStringList { "UPDATE products SET barcode = 'NEW-9' WHERE id = 'p1'" }
                                  << QStringList { "p1" };
        QTest::newRow("stock, in place") << QStringList { "UPDATE products SET current_stock = 3 WHERE id = 'p4'" }
                                         << QStringList { "p4" };
        QTest::newRow("prices of two, in place")
            << QStringList { "UPDATE products SET sale_price = 12 WHERE id IN ('p1', 'p5')" }
            << QStringList { "p1", "p5" };
        QTest::newRow("deactivated") << QStringList { "UPDATE products SET active = 0 WHERE id = 'p2'" }
                                     << QStringList { "p2" };
        QTest::newRow("deleted") << QStringList { "DELETE FROM products WHERE id = 'p4'" } << QStringList { "p4" };
        // Replacing a row by itself deletes it and inserts it again under a new rowid. As p1 and
        // p4 are both named Riz, p1 moves behind p4 though none of its values has changed.
        QTest::newRow("same name, written again after")
            << QStringList { "INSERT OR REPLACE INTO products SELECT * FROM products WHERE id = 'p1'" }
            << QStringList { "p1" };
        // The temporary table allows a whole row to be copied and altered without listing the
        // columns of products.
        QTest::newRow("added, accented") << QStringList {
            "CREATE TEMP TABLE copie AS SELECT * FROM products WHERE id = 'p1'",
            "UPDATE copie SET id = 'p9', name = 'Éponge', barcode = 'EP 1', current_stock = 2",
            "INSERT INTO products SELECT * FROM copie", "DROP TABLE copie"
        } << QStringList { "p9" };
        QTest::newRow("moved to another shop")
            << QStringList { "UPDATE products SET shop_id = 's2' WHERE id = 'p5'" } << QStringList { "p5" };
    }
    void theCopyFollowsTheRowsWrittenOneByOne()
    {
        QFETCH(QStringList, writes);
        QFETCH(QStringList, touched);
        Fixture f;
        QJsonObject pagne = productJson("p3", "Pagne");
        pagne.insert("variantAxis1Label", "Motif");
        f.serve({ productJson("p1", "Riz", 10, "612345678"), productJson("p2", "Sucre", 10),
                    productJson("p4", "Riz", 10, "AB-1"), pagne, productJson("p5", "Savon", 10) },
            { variantJson("v1", "p3", 1, "VAR-1") }, {});
        await(f.repo->refreshFromBackend("s1"));
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"p1","quantity":4},{"productId":"p3","quantity":1}]})");
        // This list and the next one are kept until the end of the test. The old data therefore
        // stays alive, and finding it shared later means it was really reused and not rebuilt at
        // the same address.
        const QList<Product> before = await(f.repo->localProducts("s1", true));
        const ProductList copied = await(f.repo->localProductsToSearch("s1")).copie->listes().tous;
        LocalDatabase* local = await(f.db.helper().database());
        for (const QString& write : writes)
            await(local->execute(write));
        // Rows written where they stood replace their products in the copy's own list, not copied whole.
        const bool inPlace = QByteArray(QTest::currentDataTag()).contains("in place");
        // What is expected comes from the row's own name: sharing is required when it contains "in
        // place" and forbidden otherwise. Renaming a row of the data can thus change what is
        // checked.
        QCOMPARE(await(f.repo->localProductsToSearch("s1")).copie->listes().tous.base().isSharedWith(copied.base()),
            inPlace);

        for (const bool includeInactive : { false, true }) {
            // Texts such as "new9" and "éponge" find something only after some of the writes.
            // After the others the answer has to be empty in both places, which is compared too.
            for (const QString search : { "", "riz", "éponge", "new9", "var1", "ab1" }) {
                const QList<Product> expected = f.searchByQuery(includeInactive, search);
                QCOMPARE(await(f.repo->localProducts("s1", includeInactive, search)), expected);
            }
        }
        const QList<Product> after = await(f.repo->localProducts("s1", true));
        for (const Product& product : after) {
            const auto same
                = std::find_if(before.cbegin(), before.cend(), [&](const Product& p) { return p.id == product.id; });
            // A product read again from its row would have a name with storage of its own. Sharing
            // the name shows that the product was taken over from the earlier copy.
            if (!touched.contains(product.id))
                QVERIFY(same != before.cend() && same->name.isSharedWith(product.name));
        }
        // Then stock written over what the copy followed: the counter's list and every search still as queried.
        await(local->execute("UPDATE products SET current_stock = current_stock + 1 WHERE id IN ('p1', 'p2')"));
        QCOMPARE(await(f.repo->localProductsToSearch("s1")).produits, ProductList(f.searchByQuery(false, QString())));
        for (const bool includeInactive : { false, true }) {
            for (const QString search : { "", "riz", "sucre", "ab1" })
                QCOMPARE(await(f.repo->localProducts("s1", includeInactive, search)),
                    f.searchByQuery(includeInactive, search));
        }
    }

    // A shop of a few thousand products is read in several pieces at once: put together, the copy gives what a
    // query by condition gives, in its order (names past U+FFFF after those of U+E000–U+FFFF, as in UTF-8).
    void aLargeCopyReadInPiecesIsWhole()
    {
        Fixture f;
        f.serve({ productJson("p1", "Riz", 10, "612345678") }, {}, {});
        await(f.repo->refreshFromBackend("s1"));
        LocalDatabase* local = await(f.db.helper().database());
        // The columns are read from the table itself, so the insert below fills them all without
        // this test having to know them.
        const QString columns = await(local->rawQuery("SELECT group_concat(name, ', ') AS c FROM "
                                                      "pragma_table_info('products')"))
                                    .value(0)
                                    .value("c")
                                    .toString();
        // The list of columns becomes the list of values, with three of them replaced by
        // expressions on k. The word boundaries matter: an underscore is a word character, so
        // shop_id is not touched when id is replaced. The names repeat after 5 × 97 = 485 values
        // of k, leaving about 82 products to each name and many ties for the rowid to settle.
        QString select = columns;
        select.replace(QRegularExpression("\\bid\\b"), "'g' || k")
            .replace(QRegularExpression("\\bname\\b"),
                "(CASE k % 5 WHEN 0 THEN 'Éponge ' WHEN 1 THEN 'riz ' WHEN 2 THEN 'ﬁcelle ' WHEN 3 THEN "
                "'𝄞 clé ' ELSE 'Zèbre ' END) || (k % 97) || ' §'")
            .replace(QRegularExpression("\\bbarcode\\b"), "'C-' || k");
        // The sequence gives k from 1 to 39,999, each joined to the single row p1. With p1 itself
        // the shop has 40,000 products.
        await(local->execute("INSERT INTO products (" + columns + ") SELECT "
            + select
            // Forty thousand names: a search looks through them in slices, on several threads.
            + " FROM products, (WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 39999) "
              "SELECT k FROM n) WHERE id = 'p1'"));
        // Every name ends with "§": found at the very end of the last name of every slice too.
        for (const QString search : { "", "riz", "éponge 4", "c-29", "zebre 96", "§" })
            QCOMPARE(await(f.repo->localProducts("s1", false, search)), f.searchByQuery(false, search));
        // One renamed to the head of the list: the copy follows it, the forty thousand others put in their new
        // places in several pieces.
        await(local->execute("UPDATE products SET name = 'Abricot' WHERE id = 'g20000'"));
        // The renamed product had k = 20,000, so a remainder of 0 by 5 and of 18 by 97: it was
        // "Éponge 18 §", far down the list, and must now be found at its head and no longer under
        // its old name.
        for (const QString search : { "", "abricot", "zebre 96" })
            QCOMPARE(await(f.repo->localProducts("s1", false, search)), f.searchByQuery(false, search));
    }

    // After the first read, a sale queued or sent corrects again only the products the operations name: the
    // copy must still give what a whole correction gives.
    void queuedAndSentOperationsCorrectTheCopyAsAWhole()
    {
        // The copy is read after each new operation, so that a later one is applied to a copy
        // already corrected. Queuing them all before the first read would test only a correction
        // made in one go.
        Fixture f;
        QJsonObject pain = productJson("p0", "Pain", 10);
        pain.insert("active", false);
        f.serve({ productJson("p1", "Riz", 10), productJson("p2", "Sucre", 10), productJson("p3", "Sel", 10), pain },
            {}, {});
        await(f.repo->refreshFromBackend("s1"));
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"p1","quantity":4}]})");
        QCOMPARE(await(f.repo->localProducts("s1", true)), f.searchByQuery(true, QString()));
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"p2","quantity":1},{"productId":"p1","quantity":1}]})");
        QCOMPARE(await(f.repo->localProducts("s1", true)), f.searchByQuery(true, QString()));
        QCOMPARE(await(f.repo->localProducts("s1")), f.searchByQuery(false, QString()));
        // The counter's corrected list is the copy's own with the sold products replaced, not a second list.
        const ProduitsCherchables cherchables = await(f.repo->localProductsToSearch("s1"));
        QCOMPARE(cherchables.produits, ProductList(f.searchByQuery(false, QString())));
        // Three sold lines concern only two products, p1 twice and p2 once, hence two
        // replacements.
        QCOMPARE(cherchables.produits.replacementCount(), 2);
        // The active ones are read among all the copy's products (Pain, inactive, first), none copied.
        QVERIFY(cherchables.produits.base().isSharedWith(cherchables.copie->listes().tous.base()));
        QCOMPARE(cherchables.produits.size(), 3);
        // 10 − 4 − 1 = 5, from the two sales that name it.
        QCOMPARE(cherchables.produits.at(0).currentStock, 5.0); // Riz
        // The same product seen in the underlying list, where Pain comes before it, keeps its
        // stored 10: a correction is laid over the list and does not alter it.
        QCOMPARE(cherchables.produits.base().at(1).currentStock, 10.0);
        f.enqueue("STOCK_MOVEMENT_CREATED", R"({"productId":"p3","kind":"ENTRY","quantity":5})");
        QCOMPARE(await(f.repo->localProducts("s1", false, "s")), f.searchByQuery(false, "s"));
        LocalDatabase* local = await(f.db.helper().database());
        // Marks both sales as sent directly in the table, without any request. The stock entry of
        // 5 for p3 is the only operation left to apply, so the copy has to take back the earlier
        // corrections and not just add new ones.
        await(local->execute("UPDATE pending_operations SET synced_at = '2030-01-01T00:00:00.000' "
                             "WHERE operation_type = 'SALE_CREATED'"));
        const QList<Product> expected = f.searchByQuery(true, QString());
        QCOMPARE(expected.at(0).currentStock, 10.0); // Riz: its sales went
        QCOMPARE(await(f.repo->localProducts("s1", true)), expected);
    }

    // The writes go straight to the database, behind the repository's back, and each is followed
    // by a search that would give the old answer if the copy had not noticed. A change to a
    // variant's code counts too, since it alters which product is found.
    void searchFollowsEveryWriteToTheLocalCopy()
    {
        Fixture f;
        f.serve({ productJson("p1", "Riz", 1, "612345678"), productJson("p2", "Sucre"), productJson("p3", "Pagne") },
            { variantJson("v1", "p3", 1, "VAR-1") }, {});
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(ids(await(f.repo->localProducts("s1", false, "ri"))), QStringList { "p1" });
        LocalDatabase* local = await(f.db.helper().database());
        await(local->execute("UPDATE products SET name = 'Riz de Ndop' WHERE id = 'p2'"));
        QCOMPARE(ids(await(f.repo->localProducts("s1", false, "ri"))), (QStringList { "p1", "p2" }));
        await(local->execute("UPDATE product_variants SET barcode = 'NEW-2' WHERE id = 'v1'"));
        QCOMPARE(ids(await(f.repo->localProducts("s1", false, "new2"))), QStringList { "p3" });
        QVERIFY(await(f.repo->localProducts("s1", false, "var1")).isEmpty());
        // A table emptied at once is seen as well.
        await(local->execute("DELETE FROM products"));
        // SQLite can empty a table deleted without a WHERE clause in one step, without visiting
        // its rows or calling an update hook. A copy that relied only on news of single rows could
        // go on listing the products here.
        QVERIFY(await(f.repo->localProducts("s1", true)).isEmpty());
    }

    // The counter reads the shop's variants after every sale: read again only once a variant row is written.
    void shopVariantsAreReadAgainOnlyOnceWritten()
    {
        Fixture f;
        QJsonObject pagne = productJson("p3", "Pagne");
        pagne.insert("variantAxis1Label", "Motif");
        f.serve({ pagne }, { variantJson("v1", "p3", 4, "VAR-1"), variantJson("v2", "p3", 6) }, {});
        await(f.repo->refreshFromBackend("s1"));
        const QList<ProductVariant> first = await(f.repo->localVariantsOfShop("s1"));
        QCOMPARE(valeursDe(first, &ProductVariant::id), (QStringList { "v1", "v2" }));
        // Sharing the first list's data shows that the second read built nothing new. The first
        // list is still held, so the match cannot be an accident of reused memory.
        QVERIFY(await(f.repo->localVariantsOfShop("s1")).isSharedWith(first));
        QVERIFY(await(f.repo->localVariantsOfShop("s2")).isEmpty());
        LocalDatabase* local = await(f.db.helper().database());
        await(local->execute("UPDATE product_variants SET current_stock = 1 WHERE id = 'v2'"));
        const QList<ProductVariant> written = await(f.repo->localVariantsOfShop("s1"));
        QCOMPARE(written.at(1).currentStock, 1.0);
        await(local->execute("UPDATE product_variants SET active = 0 WHERE id = 'v1'"));
        // An inactive variant leaves the shop's list altogether, so v2 becomes the first one in
        // the checks below.
        QCOMPARE(valeursDe(await(f.repo->localVariantsOfShop("s1")), &ProductVariant::id), QStringList { "v2" });
        // An unsent sale corrects what is given, not what is kept.
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"p3","variantId":"v2","quantity":1}]})");
        QCOMPARE(await(f.repo->localVariantsOfShop("s1")).first().currentStock, 0.0);
        // Read twice on purpose: v2 has 1 in stock and 1 is sold, so both reads must give 0. A
        // correction written into the kept list would take the sale off again at the second read.
        QCOMPARE(await(f.repo->localVariantsOfShop("s1")).first().currentStock, 0.0);
    }

    // The refresh stores the inactive product, and it is the local read that hides it unless told
    // otherwise.
    void inactiveProductsOnlyWhenAsked()
    {
        Fixture f;
        QJsonObject ancien = productJson("p0", "Ancien");
        ancien.insert("active", false);
        f.serve({ productJson("p1", "Riz"), ancien }, {}, {});
        await(f.repo->refreshFromBackend("s1"));
        QCOMPARE(ids(await(f.repo->localProducts("s1"))), QStringList { "p1" });
        QCOMPARE(ids(await(f.repo->localProducts("s1", true))), (QStringList { "p0", "p1" }));
    }

    // Follows several waiting operations through products, parts, variants and batches, to check
    // that each kind of read applies those that concern it and that the stored rows can be
    // corrected together without counting a sale twice.
    void readsApplyUnsentSalesAndMovements()
    {
        Fixture f;
        QJsonObject menu = productJson("m", "Menu", 0);
        menu.insert("composed", true);
        menu.insert("parts",
            QJsonArray { QJsonObject { { "id", "m1" }, { "productId", "m" }, { "name", "Pain" }, { "salePrice", 100 },
                             { "quantityPerUnit", 1 }, { "currentStock", 10 } },
                QJsonObject { { "id", "m2" }, { "productId", "m" }, { "name", "Œuf" }, { "salePrice", 100 },
                    { "quantityPerUnit", 2 }, { "currentStock", 10 } } });
        f.serve({ productJson("y", "Yaourt", 20), menu }, { variantJson("v1", "y", 6) },
            { batchJson("b-mai", "y", 3, "2030-05-01", true), batchJson("b-mars", "y", 5, "2030-03-01", true),
                batchJson("b-autre", "z", 2, "2030-03-01") });
        await(f.repo->refreshFromBackend("s1"));
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"y","quantity":4},{"productId":"m","quantity":2}]})");
        // Queued for another shop on the same products. The products of s1 must ignore the count
        // of 30, while the reads of variants do take the sale of v1 into account: 6 − 1 = 5.
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"y","variantId":"v1","quantity":1}]})", "s2");
        f.enqueue("STOCK_MOVEMENT_CREATED", R"({"productId":"y","kind":"ENTRY","quantity":5})");
        f.enqueue("STOCK_MOVEMENT_CREATED", R"({"productId":"y","kind":"ADJUSTMENT","countedQuantity":30})", "s2");

        const QList<Product> products = await(f.repo->localProducts("s1"));
        // Two menus were sold and each takes 2 of this part: 10 − 2 × 2 = 6. The other part goes
        // in one per menu, so 10 − 2 = 8.
        QCOMPARE(products.at(0).parts.at(1).currentStock, 6.0);
        // 20 − 4 sold + 5 received = 21, for Yaourt, which comes after Menu by name.
        QCOMPARE(products.at(1).currentStock, 21.0);
        QCOMPARE(await(f.repo->localVariants("y")).first().currentStock, 5.0);
        QCOMPARE(await(f.repo->localVariantsOfShop("s1")).first().currentStock, 5.0);
        const QList<ProductPart> parts = await(f.repo->localParts("m"));
        QCOMPARE(parts.at(0).currentStock, 8.0);
        QCOMPARE(parts.at(1).currentStock, 6.0);
        const QList<StockBatch> batches = await(f.repo->localBatches("y", std::nullopt));
        QCOMPARE(batches.size(), 2);
        QCOMPARE(batches.at(0).id, QStringLiteral("b-mars"));
        // The 4 units sold come out of the batch that expires first: 5 − 4 = 1 for March, and May
        // keeps its 3. The entry of 5 adds to the product's stock but to no batch.
        QCOMPARE(batches.at(0).quantity, 1.0);
        QCOMPARE(batches.at(1).quantity, 3.0);
        QCOMPARE(await(f.repo->produitsAvecGesteEnAttente("s1")), (QSet<QString> { "y", "m" }));
        // A product a reception lists with nothing received yet has a gesture waiting too, and its stock stays.
        f.enqueue("SUPPLIER_ORDER_PARTIAL",
            R"({"orderId":"o1","lines":[{"productId":"m","received":0,"damaged":0},)"
            R"({"productId":"r","received":0,"damaged":1}],"stockDelta":{"m":0,"r":null}})");
        QCOMPARE(await(f.repo->produitsAvecGesteEnAttente("s1")), (QSet<QString> { "y", "m", "r" }));
        QCOMPARE(await(f.repo->localParts("m")).at(0).currentStock, 8.0);

        // Sold out by unsent sales: no longer listed as expiring.
        f.enqueue("SALE_CREATED", R"({"items":[{"productId":"y","quantity":1}]})");
        const QList<StockBatch> expiring = await(f.repo->localExpiringBatches("s1"));
        // The fifth unit sold empties the March batch, 5 − 4 − 1 = 0. The batch of z is not listed
        // either, as it was served without the mark for an early expiry.
        QCOMPARE(expiring.size(), 1);
        QCOMPARE(expiring.first().id, QStringLiteral("b-mai"));
        QCOMPARE(expiring.first().quantity, 3.0);
    }

    void frequentProducts()
    {
        Fixture f;
        QJsonArray products;
        for (int i = 0; i < 10; ++i)
            products.append(productJson(QStringLiteral("p%1").arg(i), QStringLiteral("Produit %1").arg(i)));
        QJsonObject inactif = productJson("off", "Inactif");
        inactif.insert("active", false);
        products.append(inactif);
        f.serve(products, {}, {});
        await(f.repo->refreshFromBackend("s1"));
        for (int i = 0; i < 10; ++i) {
            // The bound is inclusive, so p0 is added once and the others i % 4 + 2 times: p1 three
            // times, p2 four, p3 five, p4 twice, and so on. Nine active products are thus added at
            // least twice, one more than the list gives back.
            for (int n = 0; n <= i % 4 + (i == 0 ? 0 : 1); ++n) {
                await(f.repo->recordProductAdded("s1", QStringLiteral("p%1").arg(i)));
                // Each addition gets its own time, without which the latest among products added
                // equally often could not be told.
                f.t.clock.advance(1000);
            }
        }
        // Added twice, as often as p4 and p8, so its absence below comes from being inactive and
        // not from too small a count.
        await(f.repo->recordProductAdded("s1", "off"));
        await(f.repo->recordProductAdded("s1", "off"));
        const QList<Product> frequent = await(f.repo->frequentProducts("s1"));
        QCOMPARE(frequent.size(), 8);
        QVERIFY(!ids(frequent).contains("p0")); // added once
        QVERIFY(!ids(frequent).contains("off"));
        // Most added first (p3 and p7: 5 times), the latest first among equals.
        QCOMPARE(ids(frequent).mid(0, 2), (QStringList { "p7", "p3" }));
    }

    // Once fetched, a photo is given from the database. Offline, an unknown photo gives no value
    // instead of a failure, and an empty body or a 404 does the same without storing anything.
    void photosAreKeptOnTheDevice()
    {
        Fixture f;
        const QString photoPath = QStringLiteral("/api/shops/s1/products/p1/photo");
        f.t.server.on("GET", photoPath, FakeResponse::bytes("\x89PNG-bytes", "image/png"));
        QCOMPARE(await(f.repo->productPhoto("p1", "s1")), QByteArray("\x89PNG-bytes"));
        f.t.connectivity.setOnline(false);
        QCOMPARE(await(f.repo->productPhoto("p1", "s1")), QByteArray("\x89PNG-bytes"));
        // The second reading came from the device: the server was asked only once.
        QCOMPARE(f.t.server.count("GET", photoPath), 1);
        QCOMPARE(await(f.repo->productPhoto("p2", "s1")), std::nullopt);

        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", "/api/shops/s1/products/p2/photo", FakeResponse::bytes({}, "image/png"));
        QCOMPARE(await(f.repo->productPhoto("p2", "s1")), std::nullopt);
        f.t.server.on("GET", "/api/shops/s1/products/p3/photo", FakeResponse::json(QJsonObject {}, 404));
        QCOMPARE(await(f.repo->productPhoto("p3", "s1")), std::nullopt);
        // Three products were asked for, but only p1 had bytes to keep. A row stored for an empty
        // or missing photo would be counted here.
        QCOMPARE(f.rows("SELECT product_id FROM product_photos").size(), 1);

        await(f.repo->clearPhotoCache());
        QVERIFY(f.rows("SELECT product_id FROM product_photos").isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output included at the end has to follow its
// declaration. It carries the list of private slots through which Qt Test finds the tests.
QUARNET_GUILESS_TEST(TestCatalogRepository)

} // namespace tst_catalog_repository

#include "tst_catalog_repository.moc"
