/*
 * Tests the shop repository as the link between a fake server and the local shops table. Tests
 * seed rows or register answers, call the repository, then look at three things: the value
 * returned, the requests recorded and what the table holds afterwards. Reads can fall back on
 * local data, while the listed operations refuse to run offline and change nothing. Answers are
 * parsed before anything is stored, so a malformed one leaves the table as it was. A local write
 * that fails does not undo a change the server has accepted.
 */
#include "core/local_db/local_database.h"
#include "core/network/http_error.h"
#include "features/shop/data/shop_providers.h"
#include "platform/errors/app_errors.h"
#include "signed_in_fixture.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace tst_shop_repository {

namespace {

// The logo flag and the sector are set here but are not kept in a local row. That tells the two
// sources apart: a shop with hasLogo true came from an answer, one with false was read back from
// the table.
QJsonObject shopJson(const QString& id, const QString& name, const QString& organizationId = "org-1")
{
    return QJsonObject { { "id", id }, { "organizationId", organizationId }, { "name", name }, { "currency", "XAF" },
        { "timeZone", "Africa/Douala" }, { "hasLogo", true }, { "businessSector", "ALIMENTATION" } };
}

// Inserts straight into the table, past the repository, so a test's starting state does not depend
// on the code it checks.
void storeRow(LocalDatabase& db, const QString& id, const QString& name, const QString& organizationId)
{
    await(db.insert("shops", Shop::fromJson(shopJson(id, name, organizationId)).toRow(QDateTime::currentDateTime())));
}

// Reads the whole table without filtering by organisation, so rows that must survive for another
// organisation are seen too. Sorting by id makes the list comparable whatever the order of
// insertion.
QStringList storedIds(LocalDatabase& db)
{
    QStringList ids;
    for (const SqlRow& row : await(db.rawQuery("SELECT id FROM shops ORDER BY id")))
        ids << row.value("id").toString();
    return ids;
}

QStringList names(const QList<Shop>& shops)
{
    return valeursDe(shops, &Shop::name);
}

// Drops the result so that operations returning a shop, bytes or a category all fit the single
// type Task<>. The task is taken by value and therefore lives in this coroutine's frame until it
// ends, and an exception still passes through the co_await to the caller.
template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Turns the operation name of a data row into a call with fixed arguments. Tasks that already
// carry no result are returned as they are.
QCoro::Task<> lancer(const QString& operation, ShopRepository& repo)
{
    if (operation == "createShop")
        return sansResultat(repo.createShop("org-1", "Nouvelle", "XAF"));
    if (operation == "renameShop")
        return sansResultat(repo.renameShop("org-1", "s1", "Autre"));
    if (operation == "closeShop")
        return sansResultat(repo.closeShop("org-1", "s1"));
    if (operation == "reopenShop")
        return sansResultat(repo.reopenShop("org-1", "s1"));
    if (operation == "updateReceiptSettings")
        return sansResultat(repo.updateReceiptSettings("org-1", "s1", {}, {}, {}, {}));
    if (operation == "updateSaleWindows")
        return sansResultat(repo.updateSaleWindows("org-1", "s1", 1, 7));
    if (operation == "uploadShopLogo")
        return sansResultat(repo.uploadShopLogo("org-1", "s1", "png", "image/png"));
    if (operation == "getShopLogo")
        return sansResultat(repo.getShopLogo("org-1", "s1"));
    if (operation == "renameOrganization")
        return repo.renameOrganization("org-1", "Awa SARL");
    if (operation == "createCategory")
        return sansResultat(repo.createCategory("s1", "Boissons"));
    if (operation == "renameCategory")
        return sansResultat(repo.renameCategory("s1", "c1", "Boissons"));
    // This is also where any unknown name ends up: a new data row without its own branch above
    // would run deleteCategory and fail on the message.
    return repo.deleteCategory("s1", "c1");
}

} // namespace

class TestShopRepository : public QObject
{
    Q_OBJECT
private slots:
    // The container is not signed in, although a row for org-1 exists. The empty lists therefore
    // come from the absence of a current organisation and not from an empty table, and the refresh
    // must not even ask the server.
    void withoutOrganisationNothingIsRead()
    {
        TemporaryDatabase db;
        storeRow(db.open(), "s1", "Awa", "org-1");
        TestContainer t;
        ShopRepository& repo = t.container.read(shopRepositoryProvider);
        QVERIFY(await(repo.localShops()).isEmpty());
        QVERIFY(await(repo.refreshFromBackend()).isEmpty());
        QCOMPARE(t.server.requests().size(), 0);
    }

    void offlineRefreshGivesTheLocalShopsByName()
    {
        SignedInFixture f(false);
        LocalDatabase& local = f.database.open();
        // Zénith is stored before Awa so that only a sort by name can give the expected order, and
        // the org-2 row must be filtered out.
        storeRow(local, "s1", "Zénith", "org-1");
        storeRow(local, "s2", "Awa", "org-1");
        storeRow(local, "s3", "Ailleurs", "org-2");
        const QList<Shop> shops = await(f.t.container.read(shopRepositoryProvider).refreshFromBackend());
        QCOMPARE(names(shops), (QStringList { "Awa", "Zénith" }));
        // The missing logo flag and sector confirm that these shops come from local rows, since
        // the seeded JSON had both.
        QVERIFY(!shops[0].hasLogo);
        QVERIFY(!shops[0].businessSector);
        QCOMPARE(f.t.server.requests().size(), 0);
    }

    // A refresh makes the table match the answer for one organisation: \"gone\" is deleted, s1 is
    // overwritten with its new name and s2 is added, while \"other\" belongs to org-2 and stays.
    // The returned list follows the answer, but a later local read sorts by name, hence the two
    // different orders expected.
    void refreshReplacesAndPrunesOnlyThisOrganisation()
    {
        SignedInFixture f;
        LocalDatabase& local = f.database.open();
        storeRow(local, "gone", "Fermée depuis", "org-1");
        storeRow(local, "s1", "Ancien nom", "org-1");
        storeRow(local, "other", "Ailleurs", "org-2");
        f.t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray { shopJson("s2", "Zénith"), shopJson("s1", "Awa") }));
        ShopRepository& repo = f.t.container.read(shopRepositoryProvider);

        const QList<Shop> shops = await(repo.refreshFromBackend());
        QCOMPARE(names(shops), (QStringList { "Zénith", "Awa" })); // the server's order
        QVERIFY(shops[0].hasLogo);
        QCOMPARE(f.t.server.requestsTo("GET", "/api/organizations/org-1/shops")[0].header("Authorization"),
            QByteArray("Bearer access"));
        QCOMPARE(storedIds(local), (QStringList { "other", "s1", "s2" }));
        QCOMPARE(names(await(repo.localShops())), (QStringList { "Awa", "Zénith" }));

        // An empty list is a valid answer, not a failure: it means the organisation has no shops
        // left, so s1 and s2 are both removed.
        f.t.server.on("GET", "/api/organizations/org-1/shops", FakeResponse::json(QJsonArray {}));
        QVERIFY(await(repo.refreshFromBackend()).isEmpty());
        QCOMPARE(storedIds(local), (QStringList { "other" }));
    }

    // The first element is valid in both list cases. Code that stored shops one at a time while
    // parsing would leave s1 behind before reaching the bad element, which the check on the table
    // would reveal.
    void malformedRefreshWritesNothing_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QJsonObject nameless = shopJson("s2", "x");
        nameless.remove("name");
        QTest::newRow("element without name") << QJsonValue(QJsonArray { shopJson("s1", "Awa"), nameless });
        QTest::newRow("element not an object") << QJsonValue(QJsonArray { shopJson("s1", "Awa"), "s2" });
        QTest::newRow("not a list") << QJsonValue(shopJson("s1", "Awa"));
    }
    void malformedRefreshWritesNothing()
    {
        QFETCH(QJsonValue, answer);
        SignedInFixture f;
        LocalDatabase& local = f.database.open();
        storeRow(local, "old", "Ancienne", "org-1");
        f.t.server.on("GET", "/api/organizations/org-1/shops", FakeResponse::json(answer));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, await(f.t.container.read(shopRepositoryProvider).refreshFromBackend()));
        // The row \"old\" is absent from the answer, so pruning before the parse has succeeded
        // would have deleted it.
        QCOMPARE(storedIds(local), (QStringList { "old" }));
    }

    // A refusal is passed on as an HttpError with its status and body intact, so the caller can
    // show the server's own message.
    void serverRefusalReachesTheCaller()
    {
        SignedInFixture f;
        f.t.server.on("POST", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonObject { { "message", "Nom déjà pris" } }, 409));
        try {
            await(f.t.container.read(shopRepositoryProvider).createShop("org-1", "Awa", "XAF"));
            QFAIL("accepted");
        } catch (const HttpError& e) {
            QCOMPARE(e.status(), 409);
            QCOMPARE(e.body().toObject().value("message").toString(), "Nom déjà pris");
        }
    }

    // Each operation has its own message, compared word for word. getShopLogo is a read, but it is
    // listed because it too needs the server and has no local copy to fall back on here.
    void everyWriteRefusesOffline_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("createShop") << "createShop"
                                    << "Hors ligne : impossible de créer une boutique.";
        QTest::newRow("renameShop") << "renameShop"
                                    << "Hors ligne : impossible de corriger le nom de la boutique.";
        QTest::newRow("closeShop") << "closeShop"
                                   << "Hors ligne : impossible de fermer cette boutique.";
        QTest::newRow("reopenShop") << "reopenShop"
                                    << "Hors ligne : impossible de rouvrir cette boutique.";
        QTest::newRow("updateReceiptSettings") << "updateReceiptSettings"
                                               << "Hors ligne : impossible de modifier les réglages du ticket.";
        QTest::newRow("updateSaleWindows") << "updateSaleWindows"
                                           << "Hors ligne : impossible de modifier ces délais.";
        QTest::newRow("uploadShopLogo") << "uploadShopLogo"
                                        << "Hors ligne : impossible d'envoyer le logo.";
        QTest::newRow("getShopLogo") << "getShopLogo"
                                     << "Hors ligne : impossible de charger le logo de la boutique.";
        QTest::newRow("renameOrganization") << "renameOrganization"
                                            << "Hors ligne : impossible de corriger le nom du commerce.";
        QTest::newRow("createCategory") << "createCategory"
                                        << "Hors ligne : impossible de créer un rayon.";
        QTest::newRow("renameCategory") << "renameCategory"
                                        << "Hors ligne : impossible de renommer ce rayon.";
        QTest::newRow("deleteCategory") << "deleteCategory"
                                        << "Hors ligne : impossible de supprimer ce rayon.";
    }
    void everyWriteRefusesOffline()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        SignedInFixture f(false);
        LocalDatabase& local = f.database.open();
        storeRow(local, "s1", "Awa", "org-1");
        // The failure is kept as an exception pointer so that both its type and its message can be
        // checked from a single run of the operation.
        const std::exception_ptr failure = failureOf(lancer(operation, f.t.container.read(shopRepositoryProvider)));
        QVERIFY_THROWS_EXCEPTION(StateError, std::rethrow_exception(failure));
        QCOMPARE(messageOf(failure), message);
        QCOMPARE(f.t.server.requests().size(), 0);
        // The local row must keep its name: an operation refused offline may not leave an early
        // change behind, nor a request waiting on the server side.
        QCOMPARE(await(local.rawQuery("SELECT name FROM shops"))[0].value("name").toString(), "Awa");
    }

    // Checks the exact JSON sent by the write operations. Each body is read from the last recorded
    // request, so the check has to follow its call before another one is made.
    void writeBodies()
    {
        SignedInFixture f;
        LocalDatabase& local = f.database.open();
        ShopRepository& repo = f.t.container.read(shopRepositoryProvider);
        f.t.server.on("POST", "/api/organizations/org-1/shops", FakeResponse::json(shopJson("s9", "Nouvelle")));
        f.t.server.on("POST", "/api/organizations/org-1/shops/s9/closure", [](const RecordedRequest&) {
            QJsonObject closed = shopJson("s9", "Nouvelle");
            closed.insert("closed", true);
            return FakeResponse::json(closed);
        });
        f.t.server.on("PATCH", "/api/organizations/org-1/shops/s9/receipt-settings",
            FakeResponse::json(shopJson("s9", "Nouvelle")));

        const Shop created = await(repo.createShop("org-1", "Nouvelle", "XAF"));
        QCOMPARE(created.id, "s9");
        // The request calls the name shopName, although the answer calls it name. Optional
        // arguments that are not given are left out of the body altogether; the second call below
        // gives them and both keys appear.
        QCOMPARE(f.t.server.requests().last().json().toObject(),
            (QJsonObject { { "shopName", "Nouvelle" }, { "currency", "XAF" } }));
        await(repo.createShop("org-1", "Nouvelle", "XAF", QString("Africa/Douala"), QString("MODE")));
        QCOMPARE(f.t.server.requests().last().json().toObject(),
            (QJsonObject { { "shopName", "Nouvelle" }, { "currency", "XAF" }, { "timeZone", "Africa/Douala" },
                { "businessSector", "MODE" } }));

        const Shop closed = await(repo.closeShop("org-1", "s9"));
        QVERIFY(closed.closed);
        // Unlike the optional keys of createShop, a missing closure reason is sent as an explicit
        // null.
        QCOMPARE(f.t.server.requests().last().json().toObject(), (QJsonObject { { "reason", QJsonValue::Null } }));
        // The closed state in the answer must also have reached the local row, so an offline read
        // afterwards sees the shop as closed.
        QCOMPARE(await(local.rawQuery("SELECT closed FROM shops WHERE id = 's9'"))[0].value("closed").toInt(), 1);

        // An absent setting and an empty one are different: {} is sent as null, while an empty
        // string stays an empty string. All four keys are present each time, even when only one
        // has content.
        await(repo.updateReceiptSettings("org-1", "s9", QString("Akwa, 699 00 00 00"), {}, QString(""), {}));
        QCOMPARE(f.t.server.requests().last().json().toObject(),
            (QJsonObject { { "registerNumber", "Akwa, 699 00 00 00" }, { "openingHours", QJsonValue::Null },
                { "receiptFooterMessage", "" }, { "taxId", QJsonValue::Null } }));
    }

    // Only webp and png have their own extension; everything else becomes logo.jpg. The type
    // itself is not changed to match, so image/gif is still announced as image/gif beside a file
    // named logo.jpg.
    void logoUploadNamesTheFileByType_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("webp") << "image/webp"
                              << "logo.webp";
        QTest::newRow("png") << "image/png"
                             << "logo.png";
        QTest::newRow("jpeg gives jpg") << "image/jpeg"
                                        << "logo.jpg";
        QTest::newRow("anything else gives jpg") << "image/gif"
                                                 << "logo.jpg";
    }
    void logoUploadNamesTheFileByType()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, fileName);
        SignedInFixture f;
        QJsonObject answer = shopJson("s1", "Awa");
        f.t.server.on("POST", "/api/organizations/org-1/shops/s1/logo", FakeResponse::json(answer));
        // The length is given because the data contains a zero byte: built from the literal alone,
        // the array would stop after 8 bytes instead of 10. Finding all ten in the body shows that
        // the upload is not treated as text.
        const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x01", 10);
        const Shop shop
            = await(f.t.container.read(shopRepositoryProvider).uploadShopLogo("org-1", "s1", bytes, contentType));
        QVERIFY(shop.hasLogo);
        const QByteArray body = f.t.server.requests().last().body;
        const QByteArray disposition = "name=\"logo\"; filename=\"" + fileName.toUtf8() + "\"";
        QVERIFY2(body.contains(disposition), body.constData());
        const QByteArray type = "Content-Type: " + contentType.toUtf8();
        QVERIFY(body.contains(type));
        QVERIFY(body.contains(bytes));
    }

    // A line break in the content type would end its header and begin another one inside the
    // upload. Such a type raises ArgumentError before any request is made, so the server sees
    // nothing.
    void logoWithAMalformedTypeIsRefusedBeforeSending()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        const auto failure = failureOf(
            t.container.read(shopRepositoryProvider).uploadShopLogo("org-1", "s1", "x", "image/png\r\nX-Injected: 1"));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, std::rethrow_exception(failure));
        QCOMPARE(t.server.requests().size(), 0);
    }

    void logoDownloadGivesTheRawBytes()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        // These bytes are not valid UTF-8, so a download that passed through a text conversion
        // would come back altered.
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        t.server.on("GET", "/api/organizations/org-1/shops/s1/logo", FakeResponse::bytes(png, "image/png"));
        QCOMPARE(await(t.container.read(shopRepositoryProvider).getShopLogo("org-1", "s1")), png);
    }

    // The server has applied the change; only the local row could not be written.
    void aServerChangeSucceedsWhenTheLocalWriteFails()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // The trigger aborts every insert into shops, which makes the local write fail while the
        // rest of the database goes on working.
        await(local.execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON shops BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
        TestContainer t;
        t.signIn();
        t.server.on("POST", "/api/organizations/org-1/shops", FakeResponse::json(shopJson("s9", "Nouvelle")));
        // The expected warning has to be announced before the call that logs it. Qt Test also
        // fails the test if it never arrives, so this proves that the write was tried and its
        // failure reported.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^Boutique non enregistrée sur ce téléphone : .*disque plein"));
        const Shop created = await(t.container.read(shopRepositoryProvider).createShop("org-1", "Nouvelle", "XAF"));
        QCOMPARE(created.id, "s9");
        // The logo flag shows that the caller receives the shop from the answer. The count below
        // makes sure the failed write did not cause the creation to be sent a second time.
        QVERIFY(created.hasLogo);
        QCOMPARE(t.server.count("POST", "/api/organizations/org-1/shops"), 1);
        QVERIFY(storedIds(local).isEmpty());
    }

    // The rename is accepted by the server, but its answer has no name. Unlike a failed local
    // write, an unreadable answer does reach the caller as an error, and no partial row is stored.
    void malformedShopAnswerFailsAndWritesNothing()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        TestContainer t;
        QJsonObject nameless = shopJson("s1", "x");
        nameless.remove("name");
        t.server.on("PATCH", "/api/organizations/org-1/shops/s1", FakeResponse::json(nameless));
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, await(t.container.read(shopRepositoryProvider).renameShop("org-1", "s1", "Awa")));
        QVERIFY(storedIds(local).isEmpty());
    }

    void categoriesAreKeptForOfflineReading()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        TestContainer t;
        ShopRepository& repo = t.container.read(shopRepositoryProvider);
        // Nothing has been listed yet, and this is reported as no value rather than an empty list,
        // so a caller can tell \"never loaded\" from \"no categories\".
        QCOMPARE(await(repo.cachedCategories("s1")), std::nullopt);

        // The answer is deliberately not in sortOrder: c2 with 2 comes before c1 with 1. Both the
        // returned list and the cached copy must keep the server's order.
        const QJsonArray answer { QJsonObject {
                                      { "id", "c2" }, { "shopId", "s1" }, { "name", "Savons" }, { "sortOrder", 2 } },
            QJsonObject { { "id", "c1" }, { "shopId", "s1" }, { "name", "Boissons" }, { "sortOrder", 1 } } };
        t.server.on("GET", "/api/shops/s1/categories", FakeResponse::json(answer));
        const QList<ShopCategory> listed = await(repo.listCategories("s1"));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].name, "Savons");
        const auto cached = await(repo.cachedCategories("s1"));
        QVERIFY(cached);
        QCOMPARE(*cached, listed);
        // The cache is kept per shop, so listing s1 gives nothing for s2.
        QCOMPARE(await(repo.cachedCategories("s2")), std::nullopt);

        // Two kinds of damaged cache follow: valid JSON whose category has a numeric id and lacks
        // its other fields, then text that is not JSON at all. Both count as nothing cached
        // instead of raising an error, so a bad entry cannot block offline reading. The update has
        // no WHERE clause because a single shop has been cached.
        await(local.execute("UPDATE entity_snapshot_cache SET payload_json = '{\"categories\": [{\"id\": 1}]}'"));
        QCOMPARE(await(repo.cachedCategories("s1")), std::nullopt);
        await(local.execute("UPDATE entity_snapshot_cache SET payload_json = 'pas du json'"));
        QCOMPARE(await(repo.cachedCategories("s1")), std::nullopt);
    }

    void sectorsAndSuggestions()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t(false); // no connection check: the request is made and fails on its own
        ShopRepository& repo = t.container.read(shopRepositoryProvider);
        t.server.on("GET", "/api/organizations/business-sectors",
            FakeResponse::json(QJsonArray { QJsonObject { { "code", "MODE" }, { "label", "Mode" } } }));
        t.server.on("GET", "/api/organizations/business-sectors/MODE/products",
            FakeResponse::json(QJsonArray { QJsonObject { { "name", "Pagne" } } }));
        // These two calls get their answers although the container is offline, unlike the
        // operations that refuse with a message of their own.
        QCOMPARE(await(repo.fetchBusinessSectors()), (QList<BusinessSector> { { "MODE", "Mode" } }));
        const QList<SuggestedProduct> products = await(repo.fetchSuggestedProducts("MODE"));
        QCOMPARE(products.size(), 1);
        // The answer gives only a name, so the unit comes from the default of the record.
        QCOMPARE(products[0].unitCode, "PIECE");
    }

    // Clearing removes the rows of both organisations, where a refresh only touches the current
    // one. The container is not signed in, so the clearing cannot depend on knowing whose shops
    // they are.
    void signOutEmptiesEveryOrganisation()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        storeRow(local, "s1", "Awa", "org-1");
        storeRow(local, "s2", "Ailleurs", "org-2");
        TestContainer t;
        await(t.container.read(shopRepositoryProvider).clearLocalCache());
        QVERIFY(storedIds(local).isEmpty());
    }
};

QUARNET_GUILESS_TEST(TestShopRepository)

} // namespace tst_shop_repository

#include "tst_shop_repository.moc"
