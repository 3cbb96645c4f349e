/*
 * Runs the customer repository against a fake server, a real local table of customers and the sync
 * queue, with connectivity and clock driven by hand. A typical test records work offline, scripts
 * the server's answers, goes online, lets the queue flush and then looks at three places: the
 * requests received, the operations still queued and the rows on the device. Unsent work counts in
 * what the device shows, and stops counting once the server has accepted or refused it. Each test
 * builds its own fixture, so nothing carries over from one to the next.
 */
#include "core/local_db/local_database.h"
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "features/customer/data/customer_providers.h"
#include "json_fields.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>

namespace tst_customer_repository {

namespace {

const QString shop = QStringLiteral("shop-1");
// The shop id is spelled out again in this path, so it must change together with the constant
// above.
const QString base = QStringLiteral("/api/shops/shop-1/customers");

QJsonObject customerJson(
    const QString& id, const QString& name, double balance = 0, double overdue = 0, const QJsonObject& extra = {})
{
    // The extra fields go in last because some tests replace a default with them: the search test
    // passes its own phone for Rose, and "690111" finds her alone since the other customers keep
    // 690000000.
    return avecChamps(QJsonObject { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "phone", "690000000" },
                          { "createdAt", "2026-01-10T08:00:00Z" }, { "balance", balance }, { "overdueAmount", overdue },
                          { "balanceCurrency", "XAF" } },
        extra);
}

QJsonObject receivablesJson(const QJsonArray& debtors, double total, double overdue)
{
    // The number of customers owing follows the list, but one customer overdue and 500 collected
    // are fixed whatever is passed in. The 500 matters later: a waiting repayment of 3000 must
    // bring the collected figure to 3500.
    return { { "currency", "XAF" }, { "totalOwed", total }, { "overdue", overdue }, { "atRisk", 0 },
        { "collectedLast30Days", 500 }, { "customersOwing", int(debtors.size()) }, { "customersOverdue", 1 },
        { "aging", QJsonArray { QJsonObject { { "bucket", "UP_TO_30" }, { "amount", overdue }, { "customers", 1 } } } },
        { "customers", debtors } };
}

QJsonObject debtorJson(const QString& id, const QString& name, double balance, double overdue)
{
    // The risk follows the overdue amount alone: 4000 overdue gives MEDIUM, a debt with nothing
    // overdue gives LOW.
    return { { "customerId", id }, { "name", name }, { "phone", "690000000" }, { "balance", balance },
        { "overdue", overdue }, { "risk", overdue > 0 ? "MEDIUM" : "LOW" } };
}

// Adds to the signed-in fixture an open local database that knows the shop, and short readers over
// the repository. The readers go through the repository or the queue on that same database, so
// they show what a screen would get and not the raw rows.
struct Fixture : SignedInFixture
{
    LocalDatabase* db;

    explicit Fixture(bool online = true) : SignedInFixture(online)
    {
        db = &database.open();
        connaitreLesBoutiques(*db, { shop });
    }
    CustomerRepository& repo() { return t.container.read(customerRepositoryProvider); }
    void store(const QJsonObject& json, int pendingSync = 0)
    {
        // The row is built through the same JSON reading and row writing as the model, so the test
        // data cannot drift from the real columns. pending_sync is set by hand since it is not
        // part of the server's JSON: 0 stands for a row the server already knows.
        QVariantMap row = Customer::fromJson(json).toRow();
        row.insert("pending_sync", pendingSync);
        await(db->insert("customers", row, ConflictRule::Replace));
    }
    // What the device leaves to pay on a credit sale of Rose ("c1") whose server's amount due is `due`.
    double resteAPayer(const QString& saleId, double due, std::optional<QString> customerId = QString("c1"))
    {
        // The credit and the amount due are equal, so the server is taken to have received nothing
        // on this sale yet. What comes back lower than `due` can then come from unsent repayments
        // alone.
        CreditSaleSummary sale;
        sale.saleId = saleId;
        sale.creditAmount = due;
        sale.amountDue = due;
        sale.createdAt = t.clock.now();
        return await(repo().resteAPayerSurLaVente(shop, customerId, sale));
    }
    QList<PendingOperation> queued(const QString& type)
    {
        // A second queue service is built over the same database, so it sees what the repository's
        // own one wrote. The list also holds operations the queue has given up on, which is how a
        // test can read their last error.
        return await(SyncQueueService(database.helper(), t.clock).pendingOperations(shop, QStringList { type }));
    }
    QStringList localNames(const std::optional<QString>& search = std::nullopt, bool inactive = false)
    {
        return valeursDe(await(repo().localCustomers(shop, inactive, search)), &Customer::name);
    }
    double localBalance(const QString& id)
    {
        // A customer that is not listed gives -1, which cannot be mistaken for a settled balance
        // of 0.
        for (const Customer& c : await(repo().localCustomers(shop)))
            if (c.id == id)
                return c.balanceOrZero();
        return -1;
    }
};

CustomerCreatedPayload fiche(const QString& name, const QString& phone = "699112233")
{
    // Name and phone are enough for a valid form; the other fields keep their defaults, and the
    // creation test checks that an unset credit limit leaves as null.
    CustomerCreatedPayload f;
    f.name = name;
    f.phone = phone;
    return f;
}

} // namespace

// The slots are independent of one another. Those ending in _data fill the table for the slot of
// the same name, which QTest then runs once per row, with a fresh fixture each time.
class TestCustomerRepository : public QObject
{
    Q_OBJECT
private slots:
    void searchFindsNamesNicknamesAndPhonesLiterally_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // The search text is trimmed and compared without regard to case, so "  ROSE " still finds
        // "Rose Ngo".
        QTest::newRow("nom, casse et blancs") << "  ROSE " << QStringList { "Rose Ngo" };
        QTest::newRow("surnom") << "maman" << QStringList { "Rose Ngo" };
        QTest::newRow("téléphone") << "690111" << QStringList { "Rose Ngo" };
        QTest::newRow("second numéro") << "677222" << QStringList { "Paul Etoa" };
        QTest::newRow("pourcent") << "50%" << QStringList { "Remise 50% Kamga" };
        // The underscore must be taken as itself. Read as an SQL wildcard for one character, "a_b"
        // would also bring back "aXb Client", which is stored for that purpose.
        QTest::newRow("souligné") << "a_b" << QStringList { "Boutique a_b" };
        QTest::newRow("apostrophe") << "d'Or" << QStringList { "Bijouterie d'Or" };
        // Read as a wildcard, a lone percent sign would list all the active customers of the shop;
        // taken literally it finds the one name that contains it.
        QTest::newRow("pourcent seul") << "%" << QStringList { "Remise 50% Kamga" };
        // The next three rows check that case is folded beyond ASCII, in both directions and in
        // nicknames: "ÉRIC" must reach the nickname "Mère d'Éric". An SQL comparison that folds
        // ASCII letters alone would miss these.
        QTest::newRow("majuscule accentuée tapée") << "Émilie" << QStringList { "Émilie Mbarga" };
        QTest::newRow("minuscule accentuée") << "émilie" << QStringList { "Émilie Mbarga" };
        QTest::newRow("surnom en capitales") << "ÉRIC" << QStringList { "Élise Ondoa" };
        // Case is folded but accents are not removed, so an unaccented "emilie" finds nobody.
        QTest::newRow("accents gardés") << "emilie" << QStringList {};
        // Blanks alone mean no filter. The expected order is by character code: capitals first,
        // then "aXb Client" with its small a, then the names starting with É, where "Él" comes
        // before "Ém".
        QTest::newRow("vide") << "   "
                              << QStringList { "Bijouterie d'Or", "Boutique a_b", "Paul Etoa", "Remise 50% Kamga",
                                     "Rose Ngo", "aXb Client", "Élise Ondoa", "Émilie Mbarga" };
    }
    void searchFindsNamesNicknamesAndPhonesLiterally()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f;
        f.store(customerJson("c1", "Rose Ngo", 0, 0, { { "nickname", "Maman Rose" }, { "phone", "690111222" } }));
        f.store(customerJson("c2", "Paul Etoa", 0, 0, { { "secondaryPhone", "677222333" } }));
        f.store(customerJson("c3", "Remise 50% Kamga"));
        f.store(customerJson("c4", "Boutique a_b"));
        f.store(customerJson("c5", "aXb Client"));
        f.store(customerJson("c6", "Bijouterie d'Or"));
        // The next two rows must never come out: one customer is deactivated, the other belongs to
        // another shop. The second is also named Rose, so a search that forgot the shop would fail
        // on the "ROSE" row.
        f.store(customerJson("c7", "Désactivé", 0, 0, { { "active", false } }));
        f.store(customerJson("c8", "Rose d'ailleurs", 0, 0, { { "shopId", "shop-2" } }));
        f.store(customerJson("c9", "Émilie Mbarga"));
        f.store(customerJson("c10", "Élise Ondoa", 0, 0, { { "nickname", "Mère d'Éric" } }));
        QCOMPARE(f.localNames(search), expected);
    }

    void customerCreatedOfflineIsListedKeptAndThenReplacedByTheServerRow()
    {
        Fixture f(false);
        // Offline, the creation leaves two traces that share one id: a row on the device, listed
        // at once, and an operation in the queue. Sending relies on that shared id to find the row
        // again.
        const Customer created = await(f.repo().createCustomer(shop, fiche("Nouvelle Cliente")));
        QCOMPARE(f.localNames(), QStringList { "Nouvelle Cliente" });
        const QList<PendingOperation> queued = f.queued("CUSTOMER_CREATED");
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().payload.value("id").toString(), created.id);
        // The key has to be there with a null value. A missing key would read as undefined, which
        // QJsonValue does not hold equal to null.
        QCOMPARE(queued.first().payload.value("creditLimit"), QJsonValue(QJsonValue::Null));

        // A refresh of the server's list keeps the customer not yet accepted.
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", base, FakeResponse::json(QJsonArray { customerJson("srv-1", "Ancien") }));
        // The server echoes the posted customer with the fields it adds itself, so the id chosen
        // on the device comes back unchanged and the row is confirmed in place.
        f.t.server.on("POST", base, [](const RecordedRequest& r) {
            QJsonObject answer = r.json().toObject();
            answer.insert("shopId", "shop-1");
            answer.insert("createdAt", "2026-03-02T08:00:00Z");
            answer.insert("balance", 0);
            return FakeResponse::json(answer, 201);
        });
        await(f.repo().flushCreations());
        QCOMPARE(f.t.server.count("POST", base), 1);
        // Posted whole: the payload as recorded, without the author the queue keeps beside it.
        const QJsonObject body = f.t.server.requestsTo("POST", base).first().json().toObject();
        QCOMPARE(body, queued.first().payload);
        QVERIFY(!body.keys().join(',').contains("recordedBy"));
        QCOMPARE(queued.first().recordedBy, QString("user-1"));
        QCOMPARE(body.value("id").toString(), created.id);
        // Searching by name and not by id would reveal a second copy, had the answer been inserted
        // beside the device's row. pending_sync back at 0 is what ends the row's protection
        // against a refresh.
        const auto rows
            = await(f.db->rawQuery("SELECT id, pending_sync FROM customers WHERE name = ?", { "Nouvelle Cliente" }));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("pending_sync").toInt(), 0);
        QVERIFY(f.queued("CUSTOMER_CREATED").isEmpty());
        await(f.repo().refreshFromBackend(shop));
        // Now a server row: a list that no longer holds it removes it from the device.
        QCOMPARE(f.localNames(), QStringList { "Ancien" });
    }

    void refreshKeepsUnsentCreations()
    {
        Fixture f(false);
        await(f.repo().createCustomer(shop, fiche("Pas encore envoyée")));
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", base, FakeResponse::json(QJsonArray { customerJson("srv-1", "Du serveur") }));
        const QList<Customer> listed = await(f.repo().refreshFromBackend(shop));
        // One customer comes from the server's list and one is still waiting to be sent. Here a
        // refresh runs without flushing first, so the unsent row has to survive on its pending
        // mark.
        QCOMPARE(listed.size(), 2);
        // Deactivated customers are asked for too. A refresh removes server rows that the list
        // does not hold, so leaving them out of the request would cost the device its deactivated
        // customers.
        QCOMPARE(f.t.server.requestsTo("GET", base).first().query.queryItemValue("includeInactive"), QString("true"));
    }

    void creationAnsweredWithAnotherIdReplacesTheDeviceRow()
    {
        Fixture f(false);
        await(f.repo().createCustomer(shop, fiche("Doublon possible")));
        f.t.connectivity.setOnline(true);
        // The answer is a whole customer under an id the device did not choose, as when the server
        // already knew this person. The old row must go when the new one is written, or the
        // customer would be listed twice.
        f.t.server.on("POST", base, FakeResponse::json(customerJson("srv-42", "Doublon possible"), 201));
        await(f.repo().flushCreations());
        const auto rows = await(f.db->rawQuery("SELECT id, pending_sync FROM customers"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toString(), QString("srv-42"));
        QCOMPARE(rows.first().value("pending_sync").toInt(), 0);
    }

    // Answered with the server's id alone: the repayment and the credit sale queued after it go under it.
    void creationAnsweredWithOnlyAnIdTakesTheServerId()
    {
        Fixture f(false);
        // These two registrations come before the coordinator is read: they give the container
        // what it needs to send queued sales and customer work once the device is back online.
        enregistrerEnvoiDesVentes(f.t.container);
        enregistrerLaSynchronisationDesClients(f.t.container);
        const Customer created = await(f.repo().createCustomer(shop, fiche("Cliente pressée")));
        // The repayment and the sale below are queued under the device's id. Neither can be sent
        // as recorded: the server knows this customer as srv-9 and the fake server answers
        // repayments on that path.
        await(f.repo().recordGlobalCreditRepayment(shop, created.id, "CASH", 2000, "XAF", 5000));
        await(f.t.container.read(syncQueueServiceProvider)
                  .enqueue(
                      "SALE_CREATED", QJsonObject { { "clientSaleId", "v-9" }, { "customerId", created.id } }, shop));
        // The answer has an id and nothing else, so it cannot be read as a full customer. The name
        // checked at the end can only come from the row already on the device.
        f.t.server.on("POST", base, FakeResponse::json(QJsonObject { { "id", "srv-9" } }, 201));
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::json(QJsonObject { { "id", "s-9" } }, 201));
        f.t.server.on("POST", base + "/srv-9/credit-repayments",
            FakeResponse::json(QJsonObject { { "amountPaid", 2000 }, { "remainingBalance", 3000 } }, 201));
        // Reading the provider creates the coordinator, and that must happen before connectivity
        // changes: nothing below asks for a sync, the return online is what starts it.
        ConnectivitySyncCoordinator& coordinator = f.t.container.read(connectivitySyncCoordinatorProvider);
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.t.server.count("POST", base + "/srv-9/credit-repayments"), 1);
        QTRY_COMPARE(f.t.server.count("POST", "/api/shops/shop-1/sales"), 1);
        // A request is counted when it reaches the fake server, before its answer has been stored.
        // Waiting for the coordinator to stop makes the checks on rows below see the final state.
        QTRY_VERIFY(!coordinator.isRunning());
        QCOMPARE(f.t.server.requestsTo("POST", "/api/shops/shop-1/sales").first().json().toObject().value("customerId"),
            QJsonValue("srv-9"));
        const auto rows = await(f.db->rawQuery("SELECT id, name, pending_sync FROM customers"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toString(), QString("srv-9"));
        QCOMPARE(rows.first().value("name").toString(), QString("Cliente pressée"));
        QCOMPARE(rows.first().value("pending_sync").toInt(), 0);
    }

    // An id that nothing may name the customer by (another shop's path among them): the device's id stays, the
    // creation stays queued as answered badly, and the repayment that names the customer is never sent.
    void creationAnsweredWithAnIdThatCannotBeAdoptedKeepsItsOwn_data()
    {
        QTest::addColumn<QJsonValue>("id");
        // Far too long to serve as an id, though it holds no character that would be out of place
        // in a path.
        QTest::newRow("10,000 characters") << QJsonValue(QString(10000, 'x'));
        // Put into the repayment path, this would turn
        // /api/shops/shop-1/customers/../../x/credit-repayments into
        // /api/shops/x/credit-repayments, outside shop-1.
        QTest::newRow("another shop's path") << QJsonValue("../../x");
        QTest::newRow("a slash") << QJsonValue("a/b");
        QTest::newRow("..") << QJsonValue("..");
        // In a URL the question mark starts the query, so a path built with this id would stop at
        // "c".
        QTest::newRow("a question mark") << QJsonValue("c?1");
        // An id given as a number, and one too large for a 64-bit integer, so it has no exact
        // integer text to go by.
        QTest::newRow("1e20") << QJsonValue(1e20);
    }
    void creationAnsweredWithAnIdThatCannotBeAdoptedKeepsItsOwn()
    {
        QFETCH(QJsonValue, id);
        Fixture f(false);
        enregistrerEnvoiDesVentes(f.t.container);
        enregistrerLaSynchronisationDesClients(f.t.container);
        const Customer created = await(f.repo().createCustomer(shop, fiche("Cliente pressée")));
        await(f.repo().recordGlobalCreditRepayment(shop, created.id, "CASH", 2000, "XAF", 5000));
        // The rest of the answer is complete and readable, so the id alone decides the outcome.
        f.t.server.on("POST", base, [id](const RecordedRequest& r) {
            QJsonObject answer = r.json().toObject();
            answer.insert("id", id);
            answer.insert("shopId", "shop-1");
            answer.insert("createdAt", "2026-03-02T08:00:00Z");
            return FakeResponse::json(answer, 201);
        });
        // Answers the other POST requests with success. A repayment sent under any id would then
        // go through and show in the request count below, instead of failing unnoticed.
        f.t.server.on("POST", "*", FakeResponse::json(QJsonObject {}, 201));
        ConnectivitySyncCoordinator& coordinator = f.t.container.read(connectivitySyncCoordinatorProvider);
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.t.server.count("POST", base), 1);
        QTRY_VERIFY(!coordinator.isRunning());
        // One more sync straight away, then another after the clock has moved two hours, long
        // enough for a retry delay to have run out. The single request counted below shows that
        // neither sent the creation again nor let the repayment go.
        await(coordinator.periodicSync());
        f.t.clock.advance(2 * 3600'000);
        await(coordinator.periodicSync());

        QCOMPARE(f.t.server.requestCount(), 1);
        const QList<PendingOperation> creation = f.queued("CUSTOMER_CREATED");
        QCOMPARE(creation.size(), 1);
        // The creation is given up but not deleted: it stays in the queue with its error. The
        // repayment stays behind it, still naming the device's id, so no work is lost.
        QVERIFY(estAbandonneeParLaFile(creation.first()));
        QVERIFY(creation.first().lastError->startsWith("Réponse du serveur illisible"));
        const QList<PendingOperation> repayment = f.queued("CREDIT_REPAYMENT_RECORDED");
        QCOMPARE(repayment.size(), 1);
        QCOMPARE(repayment.first().payload.value("customerId").toString(), created.id);
        const auto rows = await(f.db->rawQuery("SELECT id FROM customers"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toString(), created.id);
    }

    void creationAcceptedWithAnUnreadableAnswerIsSentOnce()
    {
        Fixture f(false);
        const Customer created = await(f.repo().createCustomer(shop, fiche("Cliente du matin")));
        f.t.connectivity.setOnline(true);
        // A success without a body: the customer has been created, but there is nothing to read.
        // Sending again could create the person twice, so the creation must leave the queue and
        // the row count as known under its own id.
        f.t.server.on("POST", base, FakeResponse::empty(204));
        // Three flushes two hours apart give a wrongly kept operation the time to be retried.
        for (int round = 0; round < 3; ++round) {
            await(f.repo().flushCreations());
            f.t.clock.advance(2 * 3600'000);
        }
        QCOMPARE(f.t.server.count("POST", base), 1);
        QVERIFY(f.queued("CUSTOMER_CREATED").isEmpty());
        const auto rows = await(f.db->rawQuery("SELECT id, pending_sync FROM customers"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toString(), created.id);
        QCOMPARE(rows.first().value("pending_sync").toInt(), 0);
    }

    // Sent before the credit sale that names it; the server's id then replaces the device's everywhere.
    void customerCreatedOfflineIsSentFirstAndItsQueuedWorkFollowsTheServerId()
    {
        Fixture f(false);
        enregistrerEnvoiDesVentes(f.t.container);
        enregistrerLaSynchronisationDesClients(f.t.container);
        const Customer created = await(f.repo().createCustomer(shop, fiche("Cliente à crédit")));
        // The sale is put in the queue by hand, as the sales side would do it, with the customer's
        // id inside its payload. The id has to be replaced there as well as in the operations this
        // repository records itself.
        await(f.t.container.read(syncQueueServiceProvider)
                  .enqueue("SALE_CREATED",
                      QJsonObject {
                          { "clientSaleId", "v-1" }, { "customerId", created.id }, { "paymentMethod", "CREDIT" } },
                      shop));
        await(f.repo().recordGlobalCreditRepayment(shop, created.id, "CASH", 2000, "XAF", 5000));
        await(f.repo().recordReminder("CALL", created.id, QString("v-1"), shop));
        // A photo kept on the device is also filed under the customer's id. Were it not moved
        // along with the row, it would stay attached to an id that no customer has any more.
        await(f.db->insert("customer_photos",
            { { "customer_id", created.id }, { "shop_id", shop }, { "bytes", QByteArray("jpeg") },
                { "synced_at", "2026-03-02T09:00:00.000" } }));
        f.t.server.on("POST", base, [](const RecordedRequest& r) {
            QJsonObject answer = r.json().toObject();
            answer.insert("id", "srv-7");
            answer.insert("shopId", "shop-1");
            answer.insert("createdAt", "2026-03-02T08:00:00Z");
            return FakeResponse::json(answer, 201);
        });
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::json(QJsonObject { { "id", "s-1" } }, 201));
        f.t.server.on("POST", base + "/srv-7/credit-repayments",
            FakeResponse::json(QJsonObject { { "amountPaid", 2000 }, { "remainingBalance", 3000 } }, 201));
        f.t.server.on("POST", base + "/srv-7/reminders", FakeResponse::empty(201));
        ConnectivitySyncCoordinator& coordinator = f.t.container.read(connectivitySyncCoordinatorProvider);
        f.t.connectivity.setOnline(true);
        QTRY_COMPARE(f.t.server.count("POST", "/api/shops/shop-1/sales"), 1);
        QTRY_VERIFY(!coordinator.isRunning());

        // The creation has to leave first, although it is only one of four queued operations: the
        // other three need the id that its answer brings.
        QCOMPARE(f.t.server.requests().first().path, base);
        QCOMPARE(f.t.server.requestsTo("POST", "/api/shops/shop-1/sales").first().json().toObject().value("customerId"),
            QJsonValue("srv-7"));
        QCOMPARE(f.t.server.count("POST", base + "/srv-7/credit-repayments"), 1);
        QCOMPARE(f.t.server.count("POST", base + "/srv-7/reminders"), 1);
        // The creation itself rightly carries the device's id. In the other requests that id may
        // appear neither in the path nor in the body, where a sale holds it.
        for (const RecordedRequest& r : f.t.server.requests())
            QVERIFY2(r.path == base || (!r.path.contains(created.id) && !r.body.contains(created.id.toUtf8())),
                qPrintable(r.path));
        QCOMPARE(f.queued("SALE_CREATED").size() + f.queued("CREDIT_REPAYMENT_RECORDED").size()
                + f.queued("CUSTOMER_REMINDER_RECORDED").size(),
            0);
        // UNION ALL keeps equal values, so a customer and a photo that both follow srv-7 give two
        // rows; a plain UNION would merge them into one and hide whether both were moved. The
        // result column takes its name from the first SELECT.
        const SqlRows rows = await(
            f.db->rawQuery("SELECT id FROM customers UNION ALL SELECT customer_id FROM customer_photos ORDER BY 1"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("id").toString(), QString("srv-7"));
        QCOMPARE(rows.at(1).value("id").toString(), QString("srv-7"));
    }

    void warmerReadsCustomersReceivablesAndDueReminders()
    {
        Fixture f;
        enregistrerLaSynchronisationDesClients(f.t.container);
        f.t.server.on("GET", base, FakeResponse::json(QJsonArray { customerJson("c1", "Rose") }));
        f.t.server.on("GET", base + "/receivables", FakeResponse::json(receivablesJson(QJsonArray {}, 0, 0)));
        f.t.server.on("GET", base + "/due-reminders", FakeResponse::json(QJsonArray {}));
        // One warming pass must make all three reads, even for an employee. Each is counted once,
        // so a pass that read the same list twice would fail too.
        await(f.t.container.read(cacheWarmerProvider).prechauffer(shop, "EMPLOYEE"));
        QCOMPARE(f.t.server.count("GET", base), 1);
        QCOMPARE(f.t.server.count("GET", base + "/receivables"), 1);
        QCOMPARE(f.t.server.count("GET", base + "/due-reminders"), 1);
        f.t.connectivity.setOnline(false);
        QCOMPARE(f.localNames(), QStringList { "Rose" });
        // The server's list of reminders was empty, and the cache must still hold a value: an
        // empty answer that was read is not the same as no answer at all.
        QVERIFY(await(f.repo().relancesEnCache(shop)).has_value());
    }

    void repaymentIsPostedDirectlyOrQueuedOnlyOnTransientFailure_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << true << 201 << false << false;
        // Offline, the scripted status is not reached: no direct attempt is made and the repayment
        // goes straight to the queue.
        QTest::newRow("hors ligne") << false << 201 << true << false;
        QTest::newRow("503") << true << 503 << true << false;
        QTest::newRow("sans réponse") << true << 0 << true << false;
        // A refusal is final, so the error goes to the caller and nothing is queued; queuing it
        // would repeat a request the server has already turned down. A 503 or a dropped connection
        // says nothing about the repayment, hence the queue in the rows above.
        QTest::newRow("refus 400") << true << 400 << false << true;
    }
    void repaymentIsPostedDirectlyOrQueuedOnlyOnTransientFailure()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(bool, queued);
        QFETCH(bool, fails);
        Fixture f(online);
        const QString path = "/api/shops/shop-1/sales/sale-1/credit-repayments";
        f.t.server.on("POST", path,
            status == 0 ? FakeResponse::dropped()
                        : FakeResponse::json(QJsonObject { { "message", "Vente déjà soldée." } }, status));
        // Stays empty when the recording throws, which is why it is read in the branch without
        // failure alone. Its value tells whether the repayment was queued: false when the server
        // took it directly.
        std::optional<bool> result;
        const std::exception_ptr failure = failureOf([&]() -> QCoro::Task<> {
            auto recording = f.repo().recordSaleCreditRepayment(shop, "sale-1", QString("c1"), "CASH", 1500);
            result = co_await std::move(recording);
        }());
        QCOMPARE(bool(failure), fails);
        if (fails) {
            // Rethrowing is the way to get at the type held in the exception pointer. An error
            // other than HttpError would escape this catch and fail the test.
            try {
                std::rethrow_exception(failure);
            } catch (const HttpError& error) {
                QCOMPARE(error.status(), 400);
            }
        } else
            QCOMPARE(*result, queued);
        const QList<PendingOperation> ops = f.queued("CREDIT_REPAYMENT_RECORDED");
        QCOMPARE(ops.size(), queued ? 1 : 0);
        if (queued) {
            // The kind tells a repayment on one sale from one over the whole debt, since both wait
            // under the same operation type.
            QCOMPARE(ops.first().payload.value("kind").toString(), QString("SALE"));
            QCOMPARE(ops.first().payload.value("amount").toDouble(), 1500.0);
            if (online)
                // The same operation id for the direct attempt and the queued one.
                QCOMPARE(ops.first().payload.value("clientOperationId"),
                    f.t.server.requestsTo("POST", path).first().json().toObject().value("clientOperationId"));
        }
    }

    // A refusal that comes back once another user has signed in is no answer: the repayment is kept, under the
    // one who made it, and nobody's session is renewed for it.
    void aRepaymentRefusedOnceAnotherSignedInIsQueuedUnderItsAuthor()
    {
        Fixture f;
        const QString path = "/api/shops/shop-1/sales/sale-1/credit-repayments";
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "message", "Jeton révoqué" } }, 401));
        // Holding the answer leaves the repayment in flight, which gives the test time to change
        // the signed-in user between the request and its refusal.
        f.t.server.holdAnswersTo("POST", path);
        // The recording is started without waiting for it, and its end is written to this outcome.
        // A blocking await would never return here, because the answer is released further down by
        // the same test.
        test_tasks_detail::Outcome<bool> outcome;
        test_tasks_detail::drive<bool>(
            f.repo().recordSaleCreditRepayment(shop, "sale-1", QString("c1"), "CASH", 1500), &outcome);
        // The request has to be out under user-1 before user-2 signs in; switching earlier would
        // test another case.
        QTRY_COMPARE(f.t.server.heldAnswerCount(), 1);
        f.t.signInAs("user-2", "SHOP_MANAGER");
        f.t.server.releaseHeldAnswers();
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.failure);
        QVERIFY(*outcome.value); // queued
        const QList<PendingOperation> ops = f.queued("CREDIT_REPAYMENT_RECORDED");
        QCOMPARE(ops.size(), 1);
        // The author and the role are those of the moment the repayment was made. Taking them from
        // the current session would credit user-2 with it.
        QCOMPARE(ops.first().recordedBy, QString("user-1"));
        QCOMPARE(ops.first().recordedByRole, QString("OWNER"));
        // A 401 normally calls for a session refresh, but the session now belongs to user-2 and
        // the refused token did not.
        QCOMPARE(f.t.server.count("POST", "/api/auth/refresh"), 0);
    }

    void offlineRepaymentLowersEveryShownBalanceUntilSentThenOnlyTheServerCounts()
    {
        Fixture f(false);
        f.store(customerJson("c1", "Rose", 10000, 4000));
        // Yesterday's snapshots of the receivables and of the customer file.
        f.t.connectivity.setOnline(true);
        const QJsonObject fileAnswer {
            { "customer", customerJson("c1", "Rose", 10000, 4000) }, { "balance", 10000 }, { "balanceCurrency", "XAF" },
            { "creditHistory",
                QJsonArray {
                    QJsonObject { { "saleId", "sale-1" }, { "creditAmount", 6000 }, { "amountDue", 6000 },
                        { "settled", false }, { "dueDate", "2026-03-20" }, { "createdAt", "2026-02-01T10:00:00Z" } },
                    QJsonObject { { "saleId", "sale-0" }, { "creditAmount", 4000 }, { "amountDue", 4000 },
                        { "settled", false }, { "dueDate", "2026-02-20" }, { "createdAt", "2026-01-20T10:00:00Z" } } } }
        };
        f.t.server.on("GET", base + "/c1", FakeResponse::json(fileAnswer));
        f.t.server.on("GET", base + "/receivables",
            FakeResponse::json(receivablesJson(QJsonArray { debtorJson("c1", "Rose", 10000, 4000) }, 10000, 4000)));
        f.t.connectivity.setOnline(false);

        await(f.repo().recordSaleCreditRepayment(shop, "sale-0", QString("c1"), "CASH", 3000));
        // 10000 stored less 3000 waiting leaves 7000. The same 3000 comes off sale-0 alone, from
        // 4000 to 1000, while sale-1 keeps its 6000.
        QCOMPARE(f.localBalance("c1"), 7000.0);
        QCOMPARE(f.resteAPayer("sale-0", 4000), 1000.0);
        QCOMPARE(f.resteAPayer("sale-1", 6000), 6000.0);

        f.t.connectivity.setOnline(true);
        // The figures come fresh from the server, which has not heard of the repayment, so the
        // waiting 3000 is applied to them: owed 10000 to 7000, overdue 4000 to 1000, collected 500
        // to 3500.
        const auto receivables = await(f.repo().getReceivables(shop));
        QCOMPARE(receivables.fromCache, false);
        QCOMPARE(receivables.data.totalOwed, 7000.0);
        QCOMPARE(receivables.data.overdue, 1000.0);
        QCOMPARE(receivables.data.collectedLast30Days, 3500.0);
        QCOMPARE(receivables.data.customers.first().balance, 7000.0);
        // The customer's file gets the same correction and keeps the server's order of sales:
        // sale-0 is second in the list and drops to 1000, sale-1 is first and does not move.
        const auto detail = await(f.repo().getCustomerDetail("c1", shop));
        QCOMPARE(detail.data.balance, 7000.0);
        QCOMPARE(detail.data.pendingRepaymentTotal, 3000.0);
        QCOMPARE(detail.data.creditHistory.at(1).amountDue, 1000.0);
        QCOMPARE(detail.data.creditHistory.at(0).amountDue, 6000.0);

        // Once sent, the server's new figures are the only ones: the repayment is not taken off twice.
        const QString repay = "/api/shops/shop-1/sales/sale-0/credit-repayments";
        f.t.server.on("POST", repay, FakeResponse::json(QJsonObject {}, 201));
        // The server now counts the repayment itself. These answers must be in place before the
        // flush, so that whatever is read during or after it already has the new figures.
        QJsonObject after = fileAnswer;
        after.insert("customer", customerJson("c1", "Rose", 7000, 1000));
        after.insert("balance", 7000);
        f.t.server.on("GET", base + "/c1", FakeResponse::json(after));
        f.t.server.on("GET", base + "/receivables",
            FakeResponse::json(receivablesJson(QJsonArray { debtorJson("c1", "Rose", 7000, 1000) }, 7000, 1000)));
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.count("POST", repay), 1);
        const QJsonObject sent = f.t.server.requestsTo("POST", repay).first().json().toObject();
        QCOMPARE(sent.value("amount").toDouble(), 3000.0);
        // A repayment sent from the queue says how long it waited, and carries an operation id by
        // which a repeated sending can be recognised.
        QVERIFY(sent.contains("queuedSeconds"));
        QVERIFY(sent.contains("clientOperationId"));
        // Were the sent repayment still taken off, the server's 7000 would show as 4000 in the
        // reads below, and sale-0, with its 1000 left, would show nothing to pay.
        QCOMPARE(f.localBalance("c1"), 7000.0);
        QCOMPARE(await(f.repo().getReceivables(shop)).data.totalOwed, 7000.0);
        QCOMPARE(await(f.repo().getCustomerDetail("c1", shop)).data.balance, 7000.0);
        QCOMPARE(f.resteAPayer("sale-0", 1000), 1000.0);
    }

    // What is left on one sale counts every unsent repayment: one of the sale (with or without its customer)
    // and one over every debt, spread over the customer's file as last read, oldest due date first.
    void whatIsLeftOnASaleCountsEveryUnsentRepayment()
    {
        Fixture f;
        // The due date is passed as a JSON value so that a sale can have none, as sale-C does.
        const auto vente = [](const char* id, double due, const QJsonValue& dueDate, const char* createdAt) {
            return QJsonObject { { "saleId", id }, { "creditAmount", due }, { "amountDue", due }, { "settled", false },
                { "dueDate", dueDate }, { "createdAt", createdAt } };
        };
        // Three orders are kept apart on purpose: the file lists B, C, A, the creation dates give
        // C, B, A, and the due dates give A, B, then C, which has none. Only spreading by due
        // date, with the undated sale last, fits the amounts expected below.
        f.t.server.on("GET", base + "/c1",
            FakeResponse::json(QJsonObject { { "customer", customerJson("c1", "Rose", 9000, 0) }, { "balance", 9000 },
                { "balanceCurrency", "XAF" },
                { "creditHistory",
                    QJsonArray { vente("sale-B", 4000, "2026-03-10", "2026-02-02T10:00:00Z"),
                        vente("sale-C", 2000, QJsonValue(), "2026-01-15T10:00:00Z"),
                        vente("sale-A", 3000, "2026-03-01", "2026-02-03T10:00:00Z") } } }));
        // Reading the file once online is what leaves a copy on the device. Without it, the
        // offline spreading below would not know which other debts come first.
        await(f.repo().getCustomerDetail("c1", shop));
        f.t.connectivity.setOnline(false);

        QCOMPARE(f.resteAPayer("sale-A", 3000), 3000.0);
        // The 5000 pays the whole of sale-A (3000), then 2000 of the 4000 on sale-B, and runs out
        // before sale-C.
        await(f.repo().recordGlobalCreditRepayment(shop, "c1", "CASH", 5000, "XAF", 9000));
        QCOMPARE(f.resteAPayer("sale-A", 3000), 0.0);
        QCOMPARE(f.resteAPayer("sale-B", 4000), 2000.0);
        QCOMPARE(f.resteAPayer("sale-C", 2000), 2000.0);
        // The sale's own repayment, recorded without its customer, still counts for it.
        await(f.repo().recordSaleCreditRepayment(shop, "sale-C", std::nullopt, "CASH", 500));
        QCOMPARE(f.resteAPayer("sale-C", 2000), 1500.0);
        QCOMPARE(f.resteAPayer("sale-C", 2000, std::nullopt), 1500.0);
        // A sale the last read file does not list comes after the dated ones: here nothing is left for it.
        QCOMPARE(f.resteAPayer("sale-D", 1000), 1000.0);
        // With this one, 10000 is waiting over all debts, against 9000 listed in the file. At
        // least 1000 is therefore left over, which covers sale-D whole; the amount stops at 0 and
        // does not go below.
        await(f.repo().recordGlobalCreditRepayment(shop, "c1", "CASH", 5000, "XAF", 4000));
        QCOMPARE(f.resteAPayer("sale-D", 1000), 0.0);
        // Another customer, never opened on this device: the repayment over every debt may settle this sale.
        await(f.repo().recordGlobalCreditRepayment(shop, "c2", "CASH", 1000, "XAF", 3000));
        QCOMPARE(f.resteAPayer("sale-X", 3000, QString("c2")), 2000.0);
    }

    // The repayments waiting for one sale: its own, whoever they name, not those of other sales or over every
    // debt.
    void pendingRepaymentOfASaleIsTheSumOfItsOwn()
    {
        Fixture f(false);
        // Asks by sale id alone, with no customer, so the repayments have to be matched on the
        // sale they were recorded for.
        const auto pending
            = [&f](const char* saleId) { return await(f.repo().remboursementEnAttentePourLaVente(shop, saleId)); };
        await(f.repo().recordSaleCreditRepayment(shop, "sale-C", std::nullopt, "CASH", 500));
        await(f.repo().recordSaleCreditRepayment(shop, "sale-C", QString("c1"), "CASH", 250));
        await(f.repo().recordSaleCreditRepayment(shop, "sale-B", QString("c1"), "CASH", 1000));
        await(f.repo().recordGlobalCreditRepayment(shop, "c1", "CASH", 5000, "XAF", 9000));
        // 500 without a customer and 250 under c1 add up to 750. The 5000 over every debt is left
        // out, so sale-A, which has no repayment of its own, stays at 0.
        QCOMPARE(pending("sale-C"), 750.0);
        QCOMPARE(pending("sale-B"), 1000.0);
        QCOMPARE(pending("sale-A"), 0.0);
    }

    void repaymentRefusedByTheQueueStopsCounting()
    {
        Fixture f(false);
        f.store(customerJson("c1", "Rose", 10000, 0));
        await(f.repo().recordGlobalCreditRepayment(shop, "c1", "CASH", 2000, "XAF", 10000));
        QCOMPARE(f.localBalance("c1"), 8000.0);
        f.t.connectivity.setOnline(true);
        // A conflict is a final refusal, not a passing failure. Once it comes back, the 2000 no
        // longer counts and the balance returns from 8000 to 10000; otherwise the customer would
        // go on looking as if part of the debt were paid.
        f.t.server.on("POST", base + "/c1/credit-repayments",
            FakeResponse::json(QJsonObject { { "message", "Client inconnu." } }, 409));
        await(f.repo().flushPending());
        QCOMPARE(f.localBalance("c1"), 10000.0);
    }

    void offlineGlobalRepaymentEstimatesWhatRemains()
    {
        Fixture f(false);
        // No customer is stored here, so the estimate rests on the balance the caller passes last:
        // 1000 less 1500 is held at 0, while the amount paid stays the full 1500.
        const GlobalRepaymentResult result
            = await(f.repo().recordGlobalCreditRepayment(shop, "c1", "CASH", 1500, "XAF", 1000));
        QVERIFY(result.queued);
        QCOMPARE(result.remainingBalance, 0.0);
        QCOMPARE(result.amountPaid, 1500.0);
    }

    void receivablesFallBackToTheSnapshotThenToLocalCustomers()
    {
        Fixture f(false);
        // With neither snapshot nor local customers, the reads must fail and not answer zero,
        // which would pass for "nobody owes anything". Each one has its own message.
        QVERIFY_THROWS_EXCEPTION(StateError, await(f.repo().getReceivables(shop)));
        QCOMPARE(messageOf(failureOf(f.repo().getReceivables(shop))),
            QString("Hors ligne : aucune donnée d'argent dehors en cache pour cette boutique."));
        QCOMPARE(messageOf(failureOf(f.repo().listDueReminders(shop))),
            QString("Hors ligne : aucune relance en cache pour cette boutique."));
        QCOMPARE(messageOf(failureOf(f.repo().getCustomerDetail("c1", shop))),
            QString("Hors ligne : aucune donnée en cache pour la fiche de ce client."));

        f.store(customerJson("c1", "Rose", 1000, 200));
        f.store(customerJson("c2", "Paul", 500, 0));
        f.store(customerJson("c3", "Soldé", 0, 0));
        // Still no snapshot, so the figures are added up from the stored customers: 1000 and 500
        // make 1500 owed, 200 of it overdue. The settled customer counts neither as owing nor as
        // overdue.
        const auto local = await(f.repo().getReceivables(shop));
        QVERIFY(local.fromCache);
        QVERIFY(local.data.depuisLeTelephone);
        QCOMPARE(local.data.totalOwed, 1500.0);
        QCOMPARE(local.data.overdue, 200.0);
        QCOMPARE(local.data.customersOwing, 2);
        QCOMPARE(local.data.customersOverdue, 1);
        QCOMPARE(local.data.customers.at(0).risk, DebtRisk::medium);
        QCOMPARE(local.data.customers.at(1).risk, DebtRisk::low);
        // A customer row holds one overdue total and no due dates per sale, so no split by age can
        // be worked out from it.
        QVERIFY(local.data.aging.isEmpty());
        // The reminders fall back the same way: Rose alone has something overdue. Her row names no
        // sale and no due date, so both stay empty in the reminder.
        const auto reminders = await(f.repo().listDueReminders(shop));
        QCOMPARE(reminders.data.size(), 1);
        QVERIFY(reminders.data.first().saleId.isEmpty());
        QVERIFY(!reminders.data.first().dueDate);

        // A good answer becomes the snapshot used offline, dated from when it was saved.
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", base + "/receivables",
            FakeResponse::json(receivablesJson(QJsonArray { debtorJson("c9", "Du serveur", 900, 900) }, 900, 900)));
        // Taken before the read that saves the snapshot, then compared after the clock has moved
        // an hour: the cached answer must show when it was saved, not when it was read back.
        const QDateTime savedAt = f.t.clock.now();
        QCOMPARE(await(f.repo().getReceivables(shop)).data.totalOwed, 900.0);
        f.t.clock.advance(3600 * 1000);
        f.t.connectivity.setOnline(false);
        const auto cached = await(f.repo().getReceivables(shop));
        QVERIFY(cached.fromCache);
        // The stored customers would still add up to 1500. Getting 900 without the phone flag
        // shows that a snapshot comes before the sum over local rows.
        QVERIFY(!cached.data.depuisLeTelephone);
        QCOMPARE(cached.data.totalOwed, 900.0);
        QCOMPARE(cached.syncedAt.toMSecsSinceEpoch(), savedAt.toMSecsSinceEpoch());
    }

    void malformedAnswerKeepsThePreviousSnapshot()
    {
        Fixture f;
        f.t.server.on("GET", base + "/receivables",
            FakeResponse::json(receivablesJson(QJsonArray { debtorJson("c9", "Bon", 900, 0) }, 900, 0)));
        await(f.repo().getReceivables(shop));
        // A successful answer without its amounts. It must be treated as unread: the caller gets
        // the earlier figures marked as cached, even though the device is online, and the snapshot
        // is not overwritten.
        f.t.server.on("GET", base + "/receivables", FakeResponse::json(QJsonObject { { "currency", "XAF" } }));
        const auto read = await(f.repo().getReceivables(shop));
        QVERIFY(read.fromCache);
        QCOMPARE(read.data.totalOwed, 900.0);
        f.t.connectivity.setOnline(false);
        QCOMPARE(await(f.repo().getReceivables(shop)).data.totalOwed, 900.0);
        // Read through the cache alone as well, with no fallback involved, to show that the stored
        // snapshot itself is intact.
        QCOMPARE(await(f.repo().receivablesEnCache(shop))->totalOwed, 900.0);
    }

    void reminderIsOnlyQueuedAndSentWithItsOptionalSale()
    {
        Fixture f;
        await(f.repo().recordReminder("SMS", "c1", std::nullopt, shop));
        await(f.repo().recordReminder("CALL", "c1", QString("sale-1"), shop));
        // Unlike a repayment, a reminder makes no direct attempt: the device is online and still
        // nothing has been sent before the flush.
        QCOMPARE(f.t.server.requestCount(), 0);
        f.t.server.on("POST", base + "/c1/reminders", FakeResponse::empty(201));
        await(f.repo().flushPending());
        const QList<RecordedRequest> sent = f.t.server.requestsTo("POST", base + "/c1/reminders");
        QCOMPARE(sent.size(), 2);
        // QJsonObject gives its keys sorted, so the order of the list is stable. A reminder
        // without a sale leaves the saleId key out instead of sending it empty.
        QCOMPARE(sent.at(0).json().toObject().keys(), (QStringList { "channel", "occurredAt" }));
        QCOMPARE(sent.at(1).json().toObject().value("saleId").toString(), QString("sale-1"));
    }

    void onlineOnlyChangesRefuseOfflineWithTheirMessages()
    {
        Fixture f(false);
        // These four changes are not kept for later as creations and repayments are: offline they
        // fail at once, each with its own message, and the count at the end shows that no request
        // was tried.
        QCOMPARE(messageOf(failureOf(f.repo().updateCustomer(shop, "c1", fiche("X")))),
            QString("Hors ligne : impossible de modifier cette fiche client."));
        QCOMPARE(messageOf(failureOf(f.repo().deactivateCustomer("c1", shop))),
            QString("Hors ligne : impossible de désactiver cette fiche."));
        QCOMPARE(messageOf(failureOf(f.repo().reactivateCustomer("c1", shop))),
            QString("Hors ligne : impossible de réactiver cette fiche."));
        QCOMPARE(messageOf(failureOf(f.repo().uploadCustomerPhoto("x", "image/png", "c1", shop))),
            QString("Hors ligne : impossible d'envoyer la photo du client."));
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void updateSendsAnEmptyTaxIdForNone()
    {
        Fixture f;
        f.t.server.on("PUT", base + "/c1", FakeResponse::json(customerJson("c1", "Renommée")));
        const Customer updated = await(f.repo().updateCustomer(shop, "c1", fiche("Renommée")));
        QCOMPARE(updated.name, QString("Renommée"));
        // The form has no tax id, and the request must say so with an empty string. A null or a
        // missing key would not equal this value.
        QCOMPARE(f.t.server.requestsTo("PUT", base + "/c1").first().json().toObject().value("taxId"), QJsonValue(""));
        // The customer was not stored beforehand, so the name listed here comes from the server's
        // answer, written to the device by the update.
        QCOMPARE(f.localNames(), QStringList { "Renommée" });
    }

    void otherShopsSearchDropsKnownPhones()
    {
        Fixture f;
        f.store(customerJson("c1", "Rose", 0, 0, { { "phone", "690111222" } }));
        // The first person's main number is unknown here, but the second one is Rose's: both
        // numbers must be compared with the shop's customers for this entry to drop out.
        f.t.server.on("GET", base + "/other-shops",
            FakeResponse::json(
                QJsonArray { QJsonObject { { "customerId", "o1" }, { "shopId", "s2" }, { "name", "Rose" },
                                 { "phone", "655000000" }, { "secondaryPhone", "690111222" } },
                    QJsonObject { { "customerId", "o2" }, { "shopId", "s2" }, { "shopName", "Bonapriso" },
                        { "name", "Roger" }, { "phone", "651000000" } } }));
        // Once trimmed, a single letter is left, which is too short to search with: the result is
        // empty and the server is not asked. Two letters are enough further down, and they are
        // sent without their blanks.
        QVERIFY(await(f.repo().autresBoutiques(shop, " r ")).isEmpty());
        QCOMPARE(f.t.server.requestCount(), 0);
        const QList<ClientAutreBoutique> found = await(f.repo().autresBoutiques(shop, " Ro "));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().customerId, QString("o2"));
        QCOMPARE(f.t.server.requests().last().query.queryItemValue("q"), QString("Ro"));
    }

    void recentlyDeactivatedOfflineKeepsThirtyDays()
    {
        Fixture f(false);
        // The dates are counted from the fixture's clock, so the two customers stay one day on
        // either side of the thirty-day limit whenever the test runs.
        const QDateTime now = f.t.clock.now();
        f.store(customerJson("c1", "Il y a 29 jours", 0, 0,
            { { "active", false }, { "deactivatedAt", now.addDays(-29).toUTC().toString(Qt::ISODate) } }));
        f.store(customerJson("c2", "Il y a 31 jours", 0, 0,
            { { "active", false }, { "deactivatedAt", now.addDays(-31).toUTC().toString(Qt::ISODate) } }));
        const QList<Customer> recent = await(f.repo().recentlyDeactivated(shop));
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent.first().id, QString("c1"));
    }

    void photoIsReadFromTheDeviceFirstAndAnEmptyAnswerIsNotKept()
    {
        Fixture f;
        // A success with no bytes in it. Had it been kept as the photo, the next read would find
        // it on the device and the real picture scripted below would never be fetched.
        f.t.server.on("GET", base + "/c1/photo", FakeResponse::bytes(QByteArray(), "image/jpeg"));
        QVERIFY(!await(f.repo().customerPhoto("c1", shop)));
        f.t.server.on("GET", base + "/c1/photo", FakeResponse::bytes("jpeg-bytes", "image/jpeg"));
        QCOMPARE(*await(f.repo().customerPhoto("c1", shop)), QByteArray("jpeg-bytes"));
        f.t.connectivity.setOnline(false);
        // Offline, the bytes can only come from the copy kept by the read before. Once the photo
        // cache is cleared, the same call has nothing to give.
        QCOMPARE(*await(f.repo().customerPhoto("c1", shop)), QByteArray("jpeg-bytes"));
        await(f.repo().clearPhotoCache());
        QVERIFY(!await(f.repo().customerPhoto("c1", shop)));
    }
};

// Registered through the guiless macro, as no test of this class builds a widget.
QUARNET_GUILESS_TEST(TestCustomerRepository)

} // namespace tst_customer_repository

#include "tst_customer_repository.moc"
