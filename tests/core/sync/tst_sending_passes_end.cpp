/*
 * Puts several features' sending steps on one queue and runs them through real coordinator ticks,
 * watching that each tick ends, that records reach the server in order and under the server's ids,
 * and that money is never lost with an abandoned record. Operations are recorded through the
 * repositories, or written straight into the queue when a test needs a damaged or refused row. The
 * fake server then shows what went out and the queue shows what stayed and why. What names a
 * record made on the device must wait until that record's creation has been answered with a usable
 * id.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/declared_payload.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/expense/data/expense_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/domain/sale_payload.h"
#include "features/supplier/data/supplier_providers.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "test_waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <memory>

// Sending passes composed across features, through the real coordinator over a database file and the fake
// server: every pass ends whatever the order of the gestures, and abandoning a record never erases money.
namespace tst_sending_passes_end {

namespace {

// Base time of the operations written straight into the queue: offsets in minutes or seconds from
// it fix the order in which they were recorded.
const QDateTime lundi(QDate(2026, 3, 2), QTime(8, 0));

// The database is declared first, so it exists before the reference taken from opening it and
// outlives the container. The constructor registers five features' sending steps; a test that
// needs another, such as expenses, adds it itself.
struct Rig
{
    Rig() : local(db.open())
    {
        t.signIn();
        connaitreLesBoutiques(local, { "s1", "shop-1" });
        enregistrerLeCatalogue(t.container);
        enregistrerLesEnvoisDeStock(t.container);
        enregistrerLesEtapesFournisseurs(t.container);
        enregistrerLaSynchronisationDesClients(t.container);
        enregistrerSynchronisationDesVentes(t.container);
    }

    ConnectivitySyncCoordinator& coordinator() { return t.container.read(connectivitySyncCoordinatorProvider); }
    SyncQueueService& queue() { return t.container.read(syncQueueServiceProvider); }

    // One coordinator tick, waited for with a ceiling: a pass that waits for itself never ends.
    // Starts a pass; what it returns tells whether the pass has ended.
    std::function<bool()> startTick()
    {
        // The flag is shared by the coroutine and the returned function, so it stays valid
        // whichever of them ends last. The lambda takes parameters instead of captures because it
        // is a temporary, gone while its coroutine still runs. If the pass throws, the flag stays
        // false and the pass counts as not ended.
        auto ended = std::make_shared<bool>(false);
        [](ConnectivitySyncCoordinator& coordinator, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await coordinator.periodicSync();
            *flag = true;
        }(coordinator(), ended);
        return [ended] { return *ended; };
    }
    // The pass is started once and its flag is then polled while the event loop runs, for at most
    // 20 seconds of real time. A pass stuck on itself thus fails the test instead of hanging it.
    bool tickEnds() { return QTest::qWaitFor(startTick(), 20000); }

    // The POSTs the server received, by path, in order.
    QStringList posted() const
    {
        // Reads such as GET are left out, so a test can compare the whole list with the writes it
        // expects.
        QStringList paths;
        for (const RecordedRequest& request : t.server.requests()) {
            if (request.method == "POST")
                paths.append(request.path);
        }
        return paths;
    }

    TemporaryDatabase db;
    TestContainer t;
    LocalDatabase& local;
};

} // namespace

class TestSendingPassesEnd : public QObject
{
    Q_OBJECT
private slots:
    // Offline, a product is counted, then its parts are declared or its batches followed (a product already on
    // the server, or one made on this device first). Back online every tick ends, and everything reaches the
    // server once, in the order it was recorded, under the server's id.
    void everyOrderOfGesturesEndsWithEachSentOnceInOrder_data()
    {
        QTest::addColumn<bool>("createdHere");
        QTest::addColumn<QString>("then");
        QTest::newRow("counted, then its parts") << false << "/parts";
        QTest::newRow("counted, then its batches followed") << false << "/batch-tracking";
        QTest::newRow("created, counted, then its parts") << true << "/parts";
    }
    void everyOrderOfGesturesEndsWithEachSentOnceInOrder()
    {
        QFETCH(bool, createdHere);
        QFETCH(QString, then);
        Rig r;
        const QString products = "/api/shops/s1/products";
        r.t.server.on("POST", products, FakeResponse::json(QJsonObject { { "id", "srv-p" } }, 201));
        // Both ids are answered, so the order and the id of each send are judged from the list of
        // requests and not from a missing handler.
        for (const QString& id : { QString("p1"), QString("srv-p") }) {
            r.t.server.on("POST", products + "/" + id + "/stock/adjustments", FakeResponse::json(QJsonObject {}, 201));
            r.t.server.on("POST", products + "/" + id + "/parts", FakeResponse::json(QJsonArray {}, 201));
            r.t.server.on("POST", products + "/" + id + "/batch-tracking", FakeResponse::json(QJsonObject {}, 200));
        }
        CatalogRepository& catalog = r.t.container.read(catalogRepositoryProvider);
        r.t.connectivity.setOnline(false);
        QString p = "p1";
        if (createdHere) {
            ProductCreatedPayload fiche;
            fiche.name = "Savon";
            fiche.salePrice = 500;
            p = await(catalog.addProduct("s1", fiche, 3)).id;
        } else {
            // A product the server already knows: it is put in the local table with no creation in
            // the queue.
            await(r.local.insert("products",
                { { "id", "p1" }, { "shop_id", "s1" }, { "name", "Savon" }, { "sale_price", 500 },
                    { "currency", "XAF" }, { "current_stock", 3 } }));
        }
        // Each gesture gets its own recording time, so the expected order does not rest on ties.
        r.t.clock.advance(1000);
        await(r.t.container.read(inventoryRepositoryProvider).recordAdjustment("s1", p, 10, std::nullopt));
        r.t.clock.advance(1000);
        if (then == "/parts")
            await(catalog.declareParts(
                p, "s1", { QJsonObject { { "name", "Tranche" }, { "quantityPerUnit", 0.25 }, { "salePrice", 200 } } }));
        else
            await(catalog.enableBatchTracking(p, "s1"));
        // The count and the parts or batches, plus the creation when the product was made here.
        QCOMPARE(await(r.queue().pendingOperations()).size(), createdHere ? 3 : 2);
        // Offline, nothing may have left yet; otherwise the order checked below would not be that
        // of the ticks.
        QVERIFY(r.posted().isEmpty());

        r.t.connectivity.setOnline(true);
        // Nothing failed, so everything is due at once: the ticks run with the clock still, no timer fires.
        for (int tick = 0; tick < 3 && !await(r.queue().pendingOperations()).isEmpty(); ++tick)
            QVERIFY2(r.tickEnds(), "a sending pass never ended");
        QVERIFY(await(r.queue().pendingOperations()).isEmpty());
        // After the creation the path must carry the id the server gave, though both later
        // operations were recorded under the device's id.
        const QString id = createdHere ? "srv-p" : "p1";
        QStringList expected;
        if (createdHere)
            expected.append(products);
        expected += QStringList { products + "/" + id + "/stock/adjustments", products + "/" + id + then };
        // For the product made here the list is the products path, then srv-p/stock/adjustments,
        // then srv-p/parts. Comparing whole lists also catches a send made twice.
        QCOMPARE(r.posted(), expected);
        // The coordinator's next tick runs too.
        QVERIFY(r.tickEnds());
    }

    // A product made here and refused for good, a customer too, and a cash sale and a credit sale naming them.
    // Abandoning either record lists every operation it would take, whichever record they name; as sales would
    // go with it, it is refused and nothing is erased. Each sale abandoned on its own, the record goes.
    void abandoningARecordNeverErasesMoneyAlongWithIt()
    {
        Rig r;
        // Writes a creation that has already failed as an invalid payload with the full number of
        // attempts, which is how the queue knows it as given up.
        const auto givenUp = [&](const QString& id, const QString& type, const QJsonObject& payload) {
            PendingOperation operation = refusee(operationEnFile(id, type, lundi, payload),
                SortDeLOperation::chargeUtileInvalide, "Refusé", SyncQueueService::invalidPayloadAttempts, lundi);
            operation.shopId = "s1";
            ecrireEnFile(r.local, operation);
        };
        // Writes a sale that waits normally, with no failure of its own.
        const auto queued = [&](const QString& id, const QDateTime& at, const QJsonObject& payload) {
            PendingOperation operation = operationEnFile(id, "SALE_CREATED", at, payload);
            operation.shopId = "s1";
            ecrireEnFile(r.local, operation);
        };
        givenUp("product", "PRODUCT_CREATED", { { "id", "p-local" }, { "name", "Savon" } });
        givenUp("customer", "CUSTOMER_CREATED", { { "id", "c-local" }, { "name", "Awa" } });
        const QJsonObject line { { "productId", "p-local" }, { "quantity", 1 } };
        queued("cash", lundi.addSecs(60),
            { { "clientSaleId", "v1" }, { "items", QJsonArray { line } },
                { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 500 } } } } });
        // This sale names the customer but another product, so it depends on one of the two
        // records and not on both.
        queued("credit", lundi.addSecs(120),
            { { "clientSaleId", "v2" }, { "customerId", "c-local" },
                { "items", QJsonArray { QJsonObject { { "productId", "p-other" }, { "quantity", 2 } } } },
                { "payments", QJsonArray { QJsonObject { { "method", "CREDIT" }, { "amount", 1200 } } } } });

        SyncQueueService& queue = r.queue();
        // The amount is read from the payments: 500 in cash.
        QCOMPARE(ReglesDesOperations::instance().amount(
                     await(queue.pendingOperations({}, QStringList { "SALE_CREATED" })).first()),
            500.0);
        const auto ids = [](const QList<PendingOperation>& operations) {
            QStringList found;
            for (const PendingOperation& operation : operations)
                found.append(operation.id);
            return found;
        };
        // The link is found inside the sale's items for the product and in customerId for the
        // customer. Each record takes its own sale and not the other's.
        QCOMPARE(ids(await(queue.abandonTakes({ "product" }))), QStringList { "cash" });
        QCOMPARE(ids(await(queue.abandonTakes({ "customer" }))), QStringList { "credit" });
        // Both sales say why they wait.
        QCOMPARE(await(queue.waitingForGivenUpCreation()), (QSet<QString> { "cash", "credit" }));

        for (const QString& record : { QString("product"), QString("customer") }) {
            const std::exception_ptr refusal = failureOf(queue.abandonner({ record }));
            QVERIFY(refusal);
            try {
                // Rethrown to look at its type: an exception other than MoneyOperationsDepend is
                // not caught here and fails the test.
                std::rethrow_exception(refusal);
            } catch (const MoneyOperationsDepend& error) {
                QCOMPARE(error.operations().size(), 1);
                QVERIFY(error.message().contains("abandonnez-le d’abord"));
            }
            // The refusal comes before anything is deleted: both creations and both sales are
            // still there.
            QCOMPARE(await(queue.pendingOperations()).size(), 4);
        }

        // Order matters: once the cash sale is gone nothing depends on the product, so its abandon
        // is accepted. The customer and the credit sale are not touched.
        await(queue.abandonner({ "cash" }));
        await(queue.abandonner({ "product" }));
        QCOMPARE(ids(await(queue.pendingOperations())), (QStringList { "customer", "credit" }));
    }

    // A supplier, an order and an invoice made here. Their creations refused for good, nothing that names them
    // is ever sent under the device's ids; the supplier's abandon would take the invoice's payment, so it is
    // refused until the payment is abandoned on its own.
    void supplierOrdersAndInvoicesMadeHereAreCreations()
    {
        Rig r;
        // The minute sets the place in the queue; refused marks the row as given up, as an invalid
        // payload with the full number of attempts.
        const auto write
            = [&](const QString& id, const QString& type, int minute, const QJsonObject& payload, bool refused) {
                  PendingOperation operation = operationEnFile(id, type, lundi.addSecs(60 * minute), payload);
                  if (refused)
                      operation = refusee(operation, SortDeLOperation::chargeUtileInvalide, "Refusé",
                          SyncQueueService::invalidPayloadAttempts, lundi);
                  operation.shopId = "s1";
                  ecrireEnFile(r.local, operation);
              };
        // The supplier's creation is the one that can succeed: it is sent and gets sup-srv, while
        // the order and the invoice stay refused.
        write(
            "supplier", "SUPPLIER_CREATED", 0, { { "clientSupplierId", "sup-local" }, { "name", "Grossiste" } }, false);
        write("order", "SUPPLIER_ORDER_CREATED", 1, { { "clientOrderId", "o-local" }, { "supplierId", "sup-local" } },
            true);
        write("order-sent", "SUPPLIER_ORDER_SENT", 2, { { "orderId", "o-local" } }, false);
        write("invoice", "SUPPLIER_INVOICE_CREATED", 3,
            { { "clientInvoiceId", "i-local" }, { "supplierId", "sup-local" }, { "amount", 9000 } }, true);
        write("payment", "SUPPLIER_PAYMENT_RECORDED", 4,
            { { "invoiceId", "i-local" }, { "amount", 4000 }, { "method", "CASH" }, { "clientPaymentId", "pay-1" } },
            false);
        r.t.server.on("POST", "/api/shops/s1/suppliers", FakeResponse::json(QJsonObject { { "id", "sup-srv" } }, 201));

        QVERIFY2(r.tickEnds(), "a sending pass never ended");
        for (int round = 0; round < 2; ++round) {
            // Two hours is beyond the longest wait between attempts, one hour, so whatever could
            // be tried again gets its chance in each round.
            r.t.clock.advance(2 * 3'600'000); // the coordinator's timer ticks
            QVERIFY(waitUntilQuiet());
        }
        // The order-sent step and the payment would carry the device's id in their path if they
        // went out before their creation.
        for (const RecordedRequest& request : r.t.server.requests()) {
            QVERIFY2(!request.path.contains("o-local") && !request.path.contains("i-local"), qPrintable(request.path));
        }
        SyncQueueService& queue = r.queue();
        // Maps the id of a waiting operation to the id of the creation that holds it back.
        const QHash<QString, QString> waiting = await(queue.waitingOperations());
        QCOMPARE(waiting.value("order-sent"), QString("order"));
        QCOMPARE(waiting.value("payment"), QString("invoice"));

        // Abandoning the invoice would take the payment of 4000 with it, so it fails and the four
        // rows stay; the supplier has left the queue because it was sent.
        QVERIFY(failureOf(queue.abandonner({ "invoice" })));
        QCOMPARE(await(queue.pendingOperations()).size(), 4);
        // The payment goes first, on its own, and then the invoice may go. Abandoning the order
        // takes order-sent along, which is why the queue ends empty without naming it.
        await(queue.abandonner({ "payment" }));
        await(queue.abandonner({ "order" }));
        await(queue.abandonner({ "invoice" }));
        QVERIFY(await(queue.pendingOperations()).isEmpty());
    }

    // A creation whose stored payload has one field of the wrong type cannot be sent, and says so; what names
    // the record it creates still waits for it, money included: nothing goes out under the device's id. So with
    // a creation answered by a text that is not JSON: whether it names the record cannot be read.
    void aCreationThatDoesNotReadHoldsWhatNamesIt_data()
    {
        QTest::addColumn<QString>("creationType");
        QTest::addColumn<QByteArray>("creation");
        QTest::addColumn<QString>("dependantType");
        QTest::addColumn<QByteArray>("dependant");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QByteArray>("answer"); // empty: the creation itself is not sent
        // Names p-local, the id the device gave the product, so it must not go before that product
        // has a server id.
        const QByteArray count
            = R"({"clientOperationId":"m1","kind":"ADJUSTMENT","productId":"p-local","countedQuantity":10})";
        const QByteArray repayment = R"({"kind":"CUSTOMER","customerId":"c-local","method":"CASH","amount":1000})";
        QTest::newRow("product, price as a text")
            << "PRODUCT_CREATED" << QByteArray(R"({"id":"p-local","name":"Savon","salePrice":"500"})")
            << "STOCK_MOVEMENT_CREATED" << count << "p-local" << QByteArray();
        QTest::newRow("customer, credit limit as a text")
            << "CUSTOMER_CREATED" << QByteArray(R"({"id":"c-local","name":"Awa","creditLimit":"50000"})")
            << "CREDIT_REPAYMENT_RECORDED" << repayment << "c-local" << QByteArray();
        QTest::newRow("customer, phone as a number")
            << "CUSTOMER_CREATED" << QByteArray(R"({"id":"c-local","name":"Awa","phone":699000000})")
            << "CREDIT_REPAYMENT_RECORDED" << repayment << "c-local" << QByteArray();
        QTest::newRow("supplier, name as a number")
            << "SUPPLIER_CREATED" << QByteArray(R"({"clientSupplierId":"sup-local","name":7})")
            << "SUPPLIER_ORDER_CREATED" << QByteArray(R"({"clientOrderId":"o1","supplierId":"sup-local","lines":[]})")
            << "sup-local" << QByteArray();
        QTest::newRow("order, lines not a list")
            << "SUPPLIER_ORDER_CREATED"
            << QByteArray(R"({"clientOrderId":"o-local","supplierId":"sup-srv","lines":"x"})") << "SUPPLIER_ORDER_SENT"
            << QByteArray(R"({"orderId":"o-local"})") << "o-local" << QByteArray();
        QTest::newRow("invoice, amount as a word")
            << "SUPPLIER_INVOICE_CREATED"
            << QByteArray(R"({"clientInvoiceId":"i-local","supplierId":"sup-srv","amount":"beaucoup"})")
            << "SUPPLIER_PAYMENT_RECORDED"
            << QByteArray(R"({"invoiceId":"i-local","amount":4000,"method":"CASH","clientPaymentId":"pay-1"})")
            << "i-local" << QByteArray();
        // The creation is sound here and the answer is not: JSON does not allow a number with
        // leading zeros, so the id in it cannot be read.
        QTest::newRow("product answered by a text that is not JSON")
            << "PRODUCT_CREATED" << QByteArray(R"({"id":"p-local","name":"Savon","salePrice":500,"initialStock":0})")
            << "STOCK_MOVEMENT_CREATED" << count << "p-local" << QByteArray(R"({"id":0042})");
    }
    void aCreationThatDoesNotReadHoldsWhatNamesIt()
    {
        QFETCH(QString, creationType);
        QFETCH(QByteArray, creation);
        QFETCH(QString, dependantType);
        QFETCH(QByteArray, dependant);
        QFETCH(QString, deviceId);
        QFETCH(QByteArray, answer);
        Rig r;
        // The text is parsed before being queued, so it has to be valid JSON; the damage is in the
        // type of a field and not in the syntax.
        const auto write = [&](const QString& id, const QString& type, int minute, const QByteArray& payload) {
            PendingOperation operation
                = operationEnFile(id, type, lundi.addSecs(60 * minute), QJsonDocument::fromJson(payload).object());
            operation.shopId = "s1";
            ecrireEnFile(r.local, operation);
        };
        write("creation", creationType, 0, creation);
        write("dependant", dependantType, 1, dependant);
        // Sent as raw bytes, since a JSON value could not hold this malformed text. The other rows
        // set no handler because their creation must not reach the server.
        if (!answer.isEmpty())
            r.t.server.on("POST", "/api/shops/s1/products", FakeResponse::bytes(answer, "application/json", 201));

        QVERIFY2(r.tickEnds(), "a sending pass never ended");
        for (int round = 0; round < 2; ++round) {
            r.t.clock.advance(2 * 3'600'000); // the coordinator's timer ticks
            QVERIFY(waitUntilQuiet());
        }
        for (const RecordedRequest& request : r.t.server.requests())
            QVERIFY2(!request.path.contains(deviceId), qPrintable(request.path));
        const QList<PendingOperation> left = await(r.queue().pendingOperations());
        // Nothing is dropped: the creation stays to be shown with its error, and what depends on
        // it stays behind it.
        QCOMPARE(left.size(), 2);
        // The dependant waits for the creation even though the creation's payload does not read as
        // its type.
        QCOMPARE(await(r.queue().waitingOperations()).value("dependant"), QString("creation"));
        const QString why = left.first().lastError.value_or(QString());
        // The prefix tells the two causes apart: a payload that cannot be sent, or an answer whose
        // id cannot be read. The creation is first in the list because it was recorded a minute
        // earlier.
        QVERIFY2(why.startsWith(answer.isEmpty() ? UnreadablePayload::prefix() : UnreadableServerId::prefix()),
            qPrintable(why));
    }

    // A stock movement its own sending refuses as unreadable (a quantity stored as a number's text) will never
    // reach the server as it is: it moves none of the device's stock, neither while it waits nor after a pass.
    void aMovementItsSendingRefusesMovesNoStock()
    {
        Rig r;
        // Any post would be accepted, so a movement wrongly sent would show in the list of
        // requests.
        r.t.server.on("POST", "/api/*", FakeResponse::json(QJsonObject {}, 201));
        await(r.local.insert("products",
            { { "id", "p1" }, { "shop_id", "s1" }, { "name", "Savon" }, { "sale_price", 500 }, { "currency", "XAF" },
                { "current_stock", 3 } }));
        // The quantity is a text and not a number. Read leniently it would raise the stock from 3
        // to 15003.
        PendingOperation movement = operationEnFile("entry", "STOCK_MOVEMENT_CREATED", lundi,
            { { "clientOperationId", "m1" }, { "kind", "ENTRY" }, { "productId", "p1" }, { "quantity", "15000" } });
        movement.shopId = "s1";
        ecrireEnFile(r.local, movement);
        CatalogRepository& catalog = r.t.container.read(catalogRepositoryProvider);
        const auto stock = [&] {
            const QList<Product> products = await(catalog.localProducts("s1"));
            // -1 stands for a missing product, so the comparison fails cleanly instead of reading
            // from an empty list.
            return products.isEmpty() ? -1.0 : products.first().currentStock;
        };
        // The movement is still waiting at this point: a sound entry could count towards the local
        // stock, this one must not.
        QCOMPARE(stock(), 3.0);

        QVERIFY2(r.tickEnds(), "a sending pass never ended");
        QVERIFY(r.posted().isEmpty());
        const QList<PendingOperation> left = await(r.queue().pendingOperations());
        QCOMPARE(left.size(), 1);
        const QString why = left.first().lastError.value_or(QString());
        // The error must name the field at fault, so the reason can be read from the row itself.
        QVERIFY2(why.startsWith(UnreadablePayload::prefix()) && why.contains("« quantity »"), qPrintable(why));
        // Checked again, because the failed pass has rewritten the operation's state in the
        // meantime.
        QCOMPARE(stock(), 3.0);
    }

    // A request answered 401 after its session ended goes back to the queue unsent and uncounted, never again at
    // once under the next session: the queue's own rules say who sends it. Staff work waits for its author's next
    // sign-in; a sale goes in the next pass of its organisation, whoever is signed in, and waits otherwise.
    void aRefusalAfterTheSessionEndedHandsTheOperationBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("organisation"); // of the user who signs in meanwhile
        QTest::addColumn<bool>("sentByTheNextPass");
        QTest::newRow("expense, another user of the organisation") << "EXPENSE_RECORDED"
                                                                   << "org-1" << false;
        QTest::newRow("sale, another user of the organisation") << "SALE_CREATED"
                                                                << "org-1" << true;
        QTest::newRow("sale, a user of another organisation") << "SALE_CREATED"
                                                              << "org-2" << false;
    }
    void aRefusalAfterTheSessionEndedHandsTheOperationBack()
    {
        QFETCH(QString, type);
        QFETCH(QString, organisation);
        QFETCH(bool, sentByTheNextPass);
        Rig r;
        // The rig does not register expenses, and this test sends one.
        enregistrerLesEtapesDesDepenses(r.t.container);
        const bool sale = type == "SALE_CREATED";
        const QString path = sale ? "/api/shops/s1/sales" : "/api/shops/s1/expenses";
        SessionStore& session = r.t.container.read(sessionStoreProvider);
        // Only the token of the first session is refused; a request under another token is
        // accepted. The answer thus shows which sign-in carried the operation.
        r.t.server.on("POST", path, [](const RecordedRequest& request) {
            if (request.header("Authorization") != "Bearer access")
                return FakeResponse::json(QJsonObject { { "id", "srv-1" } }, 201);
            return FakeResponse::json(QJsonObject { { "message", "Jeton révoqué" } }, 401);
        });
        // The answer is kept back, which opens the gap between the request and its refusal in
        // which the session can change.
        r.t.server.holdAnswersTo("POST", path);
        // A refresh would succeed if it were asked for, so the zero count below shows that it was
        // not attempted, rather than that it failed.
        r.t.server.on("POST", "/api/auth/refresh",
            FakeResponse::json(QJsonObject { { "accessToken", "renewed" }, { "refreshToken", "renewed" } }));
        const QJsonObject payload = sale
            ? QJsonObject { { "clientSaleId", "v1" },
                  { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 1 } } } },
                  { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 500 } } } } }
            : QJsonObject { { "clientExpenseId", "e1" }, { "category", "TRANSPORT" }, { "amount", 1500 } };
        PendingOperation operation = operationEnFile("op", type, lundi, payload);
        operation.shopId = "s1";
        // The row carries its author, user-1, as if recorded under the first session: whether the
        // next user may send it depends on this and on the type.
        operation.recordedBy = "user-1";
        operation.recordedByRole = "OWNER";
        ecrireEnFile(r.local, operation);

        // Started but not waited for: the pass cannot end while its answer is held.
        const auto ended = r.startTick();
        // Waits until the server really holds the request. Signing out earlier would test a send
        // that never started.
        QTRY_COMPARE(r.t.server.heldAnswerCount(), 1);
        // User 1 signs out and user 2 signs in while the refusal travels back.
        await(session.clear());
        await(session.saveSession(
            "access-2", "refresh-2", organisation, QStringLiteral("user-2"), QStringLiteral("SHOP_MANAGER")));
        r.t.server.releaseHeldAnswers();
        QVERIFY2(QTest::qWaitFor(ended, 20000), "a sending pass never ended");
        // One request and no refresh: the operation is not sent again at once with the new user's
        // token.
        QCOMPARE(r.t.server.count("POST", path), 1);
        QCOMPARE(r.t.server.count("POST", "/api/auth/refresh"), 0);
        // A queue service built on the database and clock alone, without the container's session:
        // it lists the row even when the signed-in user would not be shown it.
        const auto stored = [&] { return await(SyncQueueService(r.db.helper(), r.t.clock).pendingOperations()); };
        QCOMPARE(stored().size(), 1);
        // The refusal is not held against the operation: no attempt is counted and the failure
        // stays transient, so it remains due.
        QCOMPARE(stored().first().attemptCount, 0);
        QCOMPARE(stored().first().failureClass, std::optional(SortDeLOperation::transitoire));

        r.t.clock.advance(60'000); // the coordinator's timer ticks
        QVERIFY(waitUntilQuiet());
        // For the sale, user-2 of org-1 sends it, which makes two requests. The expense waits for
        // its author, and the sale of another organisation waits for its own.
        QCOMPARE(r.t.server.count("POST", path), sentByTheNextPass ? 2 : 1);
        if (!sentByTheNextPass) {
            // Its author (or its organisation) back, it goes under that sign-in.
            await(session.saveSession(
                "access-1", "refresh-1", "org-1", QStringLiteral("user-1"), QStringLiteral("OWNER")));
            // User-1 of org-1 is both the author and a member of the right organisation, so this
            // one sign-in releases either kind of row.
            r.t.clock.advance(60'000);
            QVERIFY(waitUntilQuiet());
            QCOMPARE(r.t.server.count("POST", path), 2);
        }
        // The last request must carry the token of the sign-in that was allowed to send it.
        QCOMPARE(r.t.server.requestsTo("POST", path).last().header("Authorization"),
            sentByTheNextPass ? QByteArray("Bearer access-2") : QByteArray("Bearer access-1"));
        QVERIFY(stored().isEmpty());
    }

    // Whatever a creation's row holds (its id stored null) or whether it reads at all (its text cut off), the
    // device knows the id it made: what names the record waits for that creation, money included, and nothing is
    // ever sent under the device's id; the creation is not sent with an empty id either. Abandoning it would take
    // the money along: its dependants are known to be its own.
    void aDamagedCreationHoldsWhatNamesTheIdItMade_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("cutOff");
        // Five kinds of record, each damaged in two ways: the row still reads but its id is null,
        // or its text is cut and does not parse.
        for (const char* record : { "product", "customer", "supplier", "supplier order", "supplier invoice" }) {
            QTest::addRow("%s, id stored null", record) << QString(record) << false;
            QTest::addRow("%s, row cut off", record) << QString(record) << true;
        }
    }
    void aDamagedCreationHoldsWhatNamesTheIdItMade()
    {
        QFETCH(QString, record);
        QFETCH(bool, cutOff);
        Rig r;
        // Whatever goes out is accepted: a request under the device's id would be seen below.
        r.t.server.on("POST", "/api/*", FakeResponse::json(QJsonObject {}, 201));
        // Offline while recording, so the creation is still in the queue when it is damaged.
        r.t.connectivity.setOnline(false);
        SyncQueueService& queue = r.queue();
        SupplierRepository& suppliers = r.t.container.read(supplierRepositoryProvider);
        const auto pay = [&](const SupplierInvoice& invoice) {
            await(suppliers.recordInvoicePayment("s1", invoice, "CASH", 4000));
        };
        QString deviceId;
        // The payload key under which each kind of creation keeps its own id; the branches below
        // change it where it is not id.
        QString idKey = "id";
        if (record == "product") {
            ProductCreatedPayload form;
            form.name = "Savon";
            form.salePrice = 500;
            deviceId = await(r.t.container.read(catalogRepositoryProvider).addProduct("s1", form, 3)).id;
            // The sale names the product just made and takes 500 in cash, so money depends on the
            // creation.
            SalePayload sale;
            sale.clientSaleId = "v1";
            sale.payments = { SalePayment { 500, "CASH", std::nullopt } };
            SalePayloadItem item;
            item.productId = deviceId;
            item.quantity = 1;
            sale.items = { item };
            await(queue.enqueue(salePayload, sale, "s1"));
        } else if (record == "customer") {
            CustomerCreatedPayload form;
            form.name = "Awa";
            form.phone = "690000000";
            CustomerRepository& customers = r.t.container.read(customerRepositoryProvider);
            deviceId = await(customers.createCustomer("s1", form)).id;
            await(customers.recordGlobalCreditRepayment("s1", deviceId, "CASH", 1000, "XAF", 5000));
        } else if (record == "supplier") {
            idKey = "clientSupplierId";
            const Supplier made = await(suppliers.createSupplier("s1", "Grossiste", "690000000", std::nullopt));
            deviceId = made.clientSupplierId;
            // A chain of three: supplier, invoice, payment. The payment names the invoice and not
            // the supplier, so it is tied to the damaged creation only through the invoice.
            pay(await(suppliers.createInvoice("s1", made.reference(), 9000, "XAF")));
        } else if (record == "supplier order") {
            idKey = "clientOrderId";
            const SupplierOrder made
                = await(suppliers.createOrder("s1", "sup-srv", { { "p1", "Riz", 10, std::nullopt, std::nullopt } }));
            deviceId = made.clientOrderId;
            // Here the invoice names the order made on the device, and the payment again hangs two
            // steps below the creation.
            pay(await(suppliers.createInvoice("s1", "sup-srv", 9000, "XAF", made.reference())));
        } else {
            idKey = "clientInvoiceId";
            const SupplierInvoice made = await(suppliers.createInvoice("s1", "sup-srv", 9000, "XAF"));
            deviceId = made.clientInvoiceId;
            pay(made);
        }
        QVERIFY(!deviceId.isEmpty());
        // Taken before the damage is done: the creation is first and the money operation last in
        // each branch, which the tests on ids below rely on.
        const QList<PendingOperation> recorded = await(queue.pendingOperations());
        const QString creation = recorded.first().id;
        const QString money = recorded.last().id;
        // Guards the setup: if the last row did not move money, the refusal to abandon would prove
        // nothing.
        QVERIFY(ReglesDesOperations::instance().movesMoney(recorded.last().operationType));
        // Twelve characters are too few for the JSON object to close, so the payload no longer
        // parses.
        if (cutOff) {
            QVERIFY(await(
                r.local.execute("UPDATE pending_operations SET payload_json = substr(payload_json, 1, 12) WHERE id = ?",
                    { creation })));
        } else {
            QJsonObject payload = recorded.first().payload;
            // Inserting under a key that exists replaces its value: the rest of the payload stays
            // as recorded.
            payload.insert(idKey, QJsonValue::Null);
            await(r.local.update("pending_operations",
                { { "payload_json", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)) } },
                "id = ?", { creation }));
        }

        r.t.connectivity.setOnline(true);
        QVERIFY2(r.tickEnds(), "a sending pass never ended");
        for (int round = 0; round < 3; ++round) {
            r.t.clock.advance(2 * 3'600'000); // the coordinator's timer ticks
            QVERIFY(waitUntilQuiet());
        }
        for (const RecordedRequest& request : r.t.server.requests()) {
            // The body is searched as well as the path, because an invoice or a sale names the
            // record there.
            QVERIFY2(!request.path.contains(deviceId) && !request.body.contains(deviceId.toUtf8()),
                qPrintable(request.path + " " + QString::fromUtf8(request.body)));
            // A null id must not turn into an empty text on its way to the server.
            QVERIFY2(!request.body.contains(R"("id":"")"), qPrintable(QString::fromUtf8(request.body)));
        }
        // With its last argument true the list includes the row that no longer parses, which comes
        // back flagged as unreadable.
        const QList<PendingOperation> left = await(queue.pendingOperations({}, std::nullopt, true));
        QCOMPARE(left.size(), recorded.size());
        const QHash<QString, QString> waiting = await(queue.waitingOperations());
        // The operation right after the creation waits for it directly. The money may wait on the
        // invoice between them, so it is only required to be waiting.
        QCOMPARE(waiting.value(recorded.at(1).id), creation);
        QVERIFY(waiting.contains(money));
        const PendingOperation damaged = left.first();
        QCOMPARE(damaged.id, creation);
        // A cut-off row is known by its flag. A row that still parses says why it failed and names
        // the key that holds the null.
        if (cutOff) {
            QVERIFY(damaged.unreadable);
        } else {
            const QString why = damaged.lastError.value_or(QString());
            QVERIFY2(why.startsWith(UnreadablePayload::prefix()) && why.contains("« " + idKey + " »"), qPrintable(why));
        }
        QStringList taken;
        // Dependants are followed through all steps: for the supplier this must reach the payment
        // behind the invoice.
        for (const PendingOperation& operation : await(queue.abandonTakes({ creation })))
            taken.append(operation.id);
        QVERIFY2(taken.contains(money), qPrintable(taken.join(", ")));
        // The money operation makes the abandon fail, and the row count after it shows that
        // nothing was deleted on the way.
        QVERIFY(failureOf(queue.abandonner({ creation })));
        QCOMPARE(await(queue.pendingOperations({}, std::nullopt, true)).size(), recorded.size());
    }

    // A creation's answer names the record by a text, or by a whole number read exactly; anything else is an
    // unreadable answer, never "no id".
    void aServerIdIsAdoptedOnlyWhenItReadsExactly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("adopted"); // empty: unreadable; "-": no id given
        QTest::newRow("text") << QByteArray(R"({"id":"srv-1"})") << "srv-1";
        QTest::newRow("whole number") << QByteArray(R"({"id":42})") << "42";
        // 2^53 - 1. From 2^53 on a double no longer tells neighbours apart: 2^53 + 1 rounds to
        // 2^53, so both are refused rather than risk naming another record.
        QTest::newRow("largest exact") << QByteArray(R"({"id":9007199254740991})") << "9007199254740991";
        QTest::newRow("2^53") << QByteArray(R"({"id":9007199254740992})") << "";
        QTest::newRow("2^53 + 1") << QByteArray(R"({"id":9007199254740993})") << "";
        QTest::newRow("fraction") << QByteArray(R"({"id":12.5})") << "";
        QTest::newRow("boolean") << QByteArray(R"({"id":true})") << "";
        QTest::newRow("object") << QByteArray(R"({"id":{"value":"x"}})") << "";
        QTest::newRow("list") << QByteArray(R"({"id":["x"]})") << "";
        QTest::newRow("blank text") << QByteArray(R"({"id":"  "})") << "";
        // A blank at either end is refused and not trimmed: the id is taken as it is or not at
        // all.
        QTest::newRow("space before") << QByteArray(R"({"id":" 42"})") << "";
        QTest::newRow("space after") << QByteArray(R"({"id":"42 "})") << "";
        QTest::newRow("negative whole number") << QByteArray(R"({"id":-42})") << "-42";
        QTest::newRow("-(2^53 + 1)") << QByteArray(R"({"id":-9007199254740993})") << "";
        QTest::newRow("-(2^63)") << QByteArray(R"({"id":-9223372036854775808})") << "";
        // 64 characters is the longest id accepted; the next row adds one letter and is refused.
        const QByteArray longest(64, 'a');
        QTest::newRow("64 characters") << QByteArray(R"({"id":")" + longest + R"("})") << QString::fromLatin1(longest);
        QTest::newRow("65 characters") << QByteArray(R"({"id":")" + longest + R"(b"})") << "";
        // The raw string leaves the escape for the JSON parser, which turns it into one accented
        // letter: an id outside plain ASCII letters is refused.
        QTest::newRow("accented letter") << QByteArray(R"({"id":"caf\u00e9-1"})") << "";
        QTest::newRow("letter beyond Latin") << QByteArray(R"({"id":"\u0430bc"})") << "";
        // An id goes into request paths, where a slash or two dots would lead to another address.
        QTest::newRow("path") << QByteArray(R"({"id":"a/b"})") << "";
        QTest::newRow("parent folder") << QByteArray(R"({"id":".."})") << "";
        // A missing key and a null both mean that the server gave no id, which is an empty result
        // and not an error.
        QTest::newRow("none") << QByteArray(R"({"name":"Savon"})") << "-";
        QTest::newRow("null") << QByteArray(R"({"id":null})") << "-";
    }
    void aServerIdIsAdoptedOnlyWhenItReadsExactly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, adopted);
        const QJsonValue reponse = QJsonDocument::fromJson(answer).object();
        // Unreadable rows must throw, and the test stops there; the remaining rows must not.
        if (adopted.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(UnreadableServerId, serverIdFromAnswer(reponse));
            return;
        }
        std::optional<QString> id;
        // Caught here so that an unexpected refusal fails with a clear message instead of an
        // uncaught exception.
        try {
            id = serverIdFromAnswer(reponse);
        } catch (const UnreadableServerId&) {
            QFAIL("refused as unreadable");
        }
        if (adopted == "-")
            QVERIFY(!id);
        else
            QCOMPARE(id.value_or("?"), adopted);
    }
};

QUARNET_GUILESS_TEST(TestSendingPassesEnd)

} // namespace tst_sending_passes_end
#include "tst_sending_passes_end.moc"
