/*
 * Records operations through the feature repositories, makes their first sends fail or takes the
 * device offline, then moves the test clock and signs users in and out to see what reaches the
 * fake server, in which order and with whose token. Each test builds its own rig, so the queue,
 * clock, session and server are shared within one test and not between tests. An operation
 * answered 503 is not due again for 30 seconds of test clock. A step of 1 second therefore keeps
 * it waiting, and a further 30 seconds releases it.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/expense/data/attendance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/layaway_providers.h"
#include "features/supplier/data/supplier_providers.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The order and the author of queued operations, end to end: the features' own recording and sending,
// the real queue over a database file, the coordinator's passes and the fake server.
namespace tst_ordre_des_envois {

namespace {

// Members are built in declaration order: the database comes before the reference taken from
// opening it, and it is destroyed after the container that works on it.
struct Rig
{
    Rig() : local(db.open())
    {
        t.signIn();
        connaitreLesBoutiques(local, { "s1" });
    }

    ConnectivitySyncCoordinator& coordinator() { return t.container.read(connectivitySyncCoordinatorProvider); }
    SessionStore& session() { return t.container.read(sessionStoreProvider); }
    void signInAs(const QString& userId, const QString& role)
    {
        // The old session is cleared first, so each sign-in is a change of user rather than an
        // update. The token carries the user id, which lets a test read from the Authorization
        // header who sent a request.
        await(session().clear());
        await(session().saveSession("jeton-" + userId, "r", "org-1", userId, role));
    }
    // What one server path received, one value of each body.
    QList<double> received(const QString& path, const std::function<double(const QJsonObject&)>& value) const
    {
        // Requests the server answered 503 are in this list as well, so a retried body appears
        // once per attempt.
        QList<double> values;
        for (const RecordedRequest& request : t.server.requestsTo("POST", path))
            values.append(value(request.json().toObject()));
        return values;
    }

    TemporaryDatabase db;
    TestContainer t;
    LocalDatabase& local;
};

// Unavailable for the first `times` requests, then the `accepted` answer.
FakeApiServer::Handler unavailableFirst(int times, std::function<FakeResponse(const RecordedRequest&)> accepted)
{
    // The count sits behind a shared pointer because a std::function may be copied: the copies
    // then share one count. With times = 1 the first request finds 1, gets 503 and leaves 0; the
    // second finds 0 and is accepted.
    auto left = std::make_shared<int>(times);
    return [left, accepted](const RecordedRequest& request) {
        if ((*left)-- > 0)
            return FakeResponse::json(QJsonObject { { "message", "Maintenance" } }, 503);
        return accepted(request);
    };
}

} // namespace

class TestOrdreDesEnvois : public QObject
{
    Q_OBJECT
private slots:
    // A customer and a product made on this device, whose first sends were answered 503 (not due again for
    // 30 seconds), then a write sent at once that names them: the creations go first and the write names
    // the server's ids; or, while they cannot go, the write is refused and never sent.
    void aWriteSentAtOnceSendsTheCreationsItNamesFirst_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal");
        const QString client = "Ce client est enregistré sur ce téléphone, mais il n'est pas encore arrivé sur le "
                               "serveur. Réessayez dans un instant.";
        const QString produit = "Le produit est enregistré sur ce téléphone, mais il n'est pas encore arrivé sur le "
                                "serveur.";
        // {c} is filled in by the test, once it is known whether the customer goes by its device
        // id or its server id.
        const QString customers = "/api/shops/s1/customers/{c}";
        // Each write gives two rows below, one for each state of the server, with the refusal text
        // it must show when the creation it names cannot go. Change and preview of prices share
        // one path, since the bodies differ and not the address.
        const QList<std::tuple<const char*, const char*, QString, QString>> writes {
            { "layaway", "POST", "/api/shops/s1/layaways", client },
            { "customer change", "PUT", customers, client },
            { "customer deactivation", "POST", customers + "/deactivate", client },
            { "customer reactivation", "POST", customers + "/reactivate", client },
            { "customer photo", "POST", customers + "/photo", client },
            { "stock transfer", "POST", "/api/organizations/org-1/stock-transfers", produit },
            { "price change", "POST", "/api/shops/s1/price-adjustments", produit },
            { "price preview", "POST", "/api/shops/s1/price-adjustments", produit },
            { "weights", "PUT", "/api/shops/s1/weight-pricing/items", produit },
        };
        for (const auto& [write, method, path, refusal] : writes) {
            QTest::addRow("%s, creations sent first", write) << write << method << path << true << QString();
            QTest::addRow("%s, creations still unavailable", write) << write << method << path << false << refusal;
        }
    }
    void aWriteSentAtOnceSendsTheCreationsItNamesFirst()
    {
        QFETCH(QString, write);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);
        Rig r;
        enregistrerLaSynchronisationDesClients(r.t.container);
        enregistrerLeCatalogue(r.t.container);
        // Both creation handlers hold this flag by reference, so turning it over later changes
        // their answers without registering them again.
        bool available = false;
        const auto creation = [&available](const QString& serverId) {
            return [&available, serverId](const RecordedRequest&) {
                return available ? FakeResponse::json(QJsonObject { { "id", serverId } }, 201)
                                 : FakeResponse::json(QJsonObject { { "message", "Maintenance" } }, 503);
            };
        };
        r.t.server.on("POST", "/api/shops/s1/customers", creation("srv-c"));
        r.t.server.on("POST", "/api/shops/s1/products", creation("srv-p"));
        CustomerRepository& customers = r.t.container.read(customerRepositoryProvider);
        CatalogRepository& catalog = r.t.container.read(catalogRepositoryProvider);
        CustomerCreatedPayload fiche;
        fiche.name = "Awa";
        fiche.phone = "690000001";
        const QString c = await(customers.createCustomer("s1", fiche)).id;
        // This first flush is answered 503, which leaves the creation in the queue and not yet
        // due; the same is done for the product below. The clock is not moved afterwards, so a
        // creation that goes out during the write does so ahead of its retry time.
        await(customers.flushCreations());
        ProductCreatedPayload produit;
        produit.name = "Savon";
        produit.salePrice = 500;
        const QString p = await(catalog.addProduct("s1", produit, 3)).id;
        await(catalog.flushCreations());
        // One attempt each: the starting point for the count of retries at the end.
        QCOMPARE(r.t.server.count("POST", "/api/shops/s1/customers"), 1);
        QCOMPARE(r.t.server.count("POST", "/api/shops/s1/products"), 1);

        available = accepted;
        const QString cId = accepted ? "srv-c" : c;
        // In the refused case the handler is set on the path with the device's id, so that a write
        // wrongly sent under that id would be counted and fail the test.
        path.replace("{c}", cId);
        r.t.server.on(method, path, FakeResponse::json(QJsonObject { { "applied", true } }, 200));
        // Each write as a task; its arguments are bound first (GCC 12 destroys the temporaries of a
        // co_await expression twice when the awaited task throws).
        std::function<QCoro::Task<>()> run;
        // Drops the result of any task, so that writes returning different types fit the same
        // std::function.
        const auto awaiting = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
        const QString shop = "s1";
        if (write == "layaway") {
            // Copied into the lambda and not held by reference: the list ends with this block,
            // while run is called after it. The branches below copy their local arguments for the
            // same reason.
            const QList<QPair<QString, double>> items { { p, 1.0 } };
            run = [&, items] {
                return awaiting(r.t.container.read(layawayRepositoryProvider).openLayaway(c, items, shop));
            };
        } else if (write == "customer change") {
            run = [&] { return awaiting(customers.updateCustomer(shop, c, fiche)); };
        } else if (write == "customer deactivation") {
            run = [&] { return awaiting(customers.deactivateCustomer(c, shop)); };
        } else if (write == "customer reactivation") {
            run = [&] { return awaiting(customers.reactivateCustomer(c, shop)); };
        } else if (write == "customer photo") {
            const QByteArray photo("jpeg");
            const QString type = "image/jpeg";
            run = [&, photo, type] { return awaiting(customers.uploadCustomerPhoto(photo, type, c, shop)); };
        } else if (write == "stock transfer") {
            const QString org = "org-1";
            const QString there = "s2";
            const QString thereProduct = "p-there";
            const QString operation = "t-1";
            run = [&, org, there, thereProduct, operation] {
                return awaiting(r.t.container.read(inventoryRepositoryProvider)
                                    .transferStock(org, shop, p, there, thereProduct, 2, std::nullopt, operation));
            };
        } else if (write.startsWith("price")) {
            PriceAdjustmentRequest request;
            request.value = 10;
            // One product the server knows beside the one made here: the write must still wait for
            // the second.
            request.productIds = { "p-known", p };
            PriceAdjustmentRepository& prices = r.t.container.read(priceAdjustmentRepositoryProvider);
            run = [&, request] {
                return awaiting(write == "price change" ? prices.apply(shop, request) : prices.preview(shop, request));
            };
        } else {
            WeightItem item;
            item.productId = p;
            item.weightGrams = 12;
            item.rateId = "r1";
            const QList<WeightItem> items { item };
            run = [&, items] {
                return awaiting(r.t.container.read(weightPricingRepositoryProvider).assign(items, shop));
            };
        }
        // The task starts here, after the server's state and the handler for the write are set.
        const std::exception_ptr failure = failureOf(run());
        if (!accepted) {
            // The refusal speaks to the user and the request count stays at zero: the write is
            // neither sent nor left half done on the server.
            QCOMPARE(messageOf(failure), refusal);
            QCOMPARE(r.t.server.count(method, path), 0);
            return;
        }
        QCOMPARE(r.t.server.count(method, path), 1);
        const QList<RecordedRequest> requests = r.t.server.requests();
        const RecordedRequest sent = r.t.server.requestsTo(method, path).first();
        // No trace of either device id may leave the device, in the path or in the body.
        QVERIFY(!sent.path.contains(c) && !sent.body.contains(c.toUtf8()));
        QVERIFY(!sent.body.contains(p.toUtf8()));
        // Customer writes name the customer in the path, already checked by the count on the path
        // with srv-c; the other writes carry the server's id in the body.
        const QByteArray named = write.startsWith("customer") ? QByteArray() : QByteArray("srv-");
        QVERIFY(sent.body.contains(named));
        // Both creations were tried again before the write; the one it names was accepted.
        QVERIFY(r.t.server.count("POST", "/api/shops/s1/customers") + r.t.server.count("POST", "/api/shops/s1/products")
            >= 3);
        // The write comes last, because it can name the server's id only after the creation has
        // been answered.
        QCOMPARE(requests.last().path, path);
    }

    // A count states what is on the shelf, so the order matters: if 8 went first and the retried
    // 10 followed, the server would be left with the older figure.
    void countsOfOneProductReachTheServerInRecordingOrder()
    {
        Rig r;
        enregistrerLesEnvoisDeStock(r.t.container);
        InventoryRepository& stock = r.t.container.read(inventoryRepositoryProvider);
        const QString p1 = "/api/shops/s1/products/p1/stock/adjustments";
        const QString p2 = "/api/shops/s1/products/p2/stock/adjustments";
        r.t.server.on(
            "POST", p1, unavailableFirst(1, [](const RecordedRequest&) { return FakeResponse::json({}, 201); }));
        r.t.server.on("POST", p2, FakeResponse::json(QJsonObject {}, 201));

        await(stock.recordAdjustment("s1", "p1", 10, std::nullopt));
        await(stock.flushPending()); // answered 503
        // One second is less than the 30 seconds the failed count has to wait, so the recount
        // finds it still ahead in the queue.
        r.t.clock.advance(1000);
        await(stock.recordAdjustment("s1", "p1", 8, std::nullopt));
        await(stock.recordAdjustment("s1", "p2", 5, std::nullopt));
        await(stock.flushPending());
        const auto counted = [](const QJsonObject& body) { return body.value("countedQuantity").toDouble(); };
        // The recount waits for the count; another product's count is not held.
        QCOMPARE(r.received(p1, counted), QList<double> { 10 });
        QCOMPARE(r.received(p2, counted), QList<double> { 5 });

        // 31 seconds have now passed since the 503, so the count is due. It goes a second time,
        // and the recount follows it in the same pass.
        r.t.clock.advance(30'000);
        await(r.coordinator().periodicSync());
        // The first 10 is the attempt answered 503, the second is its retry.
        QCOMPARE(r.received(p1, counted), (QList<double> { 10, 10, 8 }));
        QVERIFY(await(r.t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());
    }

    // Received quantities are totals for the order and not additions: 4 and then 8 means eight
    // units in all. The later total must therefore arrive last.
    void cumulativeReceptionsOfAnOrderEndWithTheLatest()
    {
        Rig r;
        enregistrerLesEtapesFournisseurs(r.t.container);
        SupplierRepository& suppliers = r.t.container.read(supplierRepositoryProvider);
        const QJsonObject line { { "productId", "p1" }, { "productName", "Riz" }, { "quantity", 10 },
            { "unitCost", 100 }, { "unitCostCurrency", "XAF" }, { "receivedQuantity", 0 }, { "damagedQuantity", 0 } };
        const QJsonObject orderJson { { "id", "o1" }, { "clientOrderId", "o1" }, { "shopId", "s1" },
            { "supplierId", "sup-1" }, { "lines", QJsonArray { line } }, { "status", "SENT" },
            { "createdAt", "2026-02-20T08:00:00Z" } };
        const SupplierOrder order = SupplierOrder::fromJson(orderJson);
        // The order is put straight into the local table, as if it had already come from the
        // server, so the queue holds nothing but the receptions.
        await(r.local.insert("supplier_orders", order.toRow()));
        const QString path = "/api/shops/s1/supplier-orders/o1/receive-partial";
        r.t.server.on("POST", path, unavailableFirst(1, [orderJson, line](const RecordedRequest& request) {
            QJsonObject answered = line;
            // The answer repeats the quantity it was sent, so the reply to the first reception
            // says 4 even though the device has recorded 8 by then.
            answered.insert("receivedQuantity",
                request.json().toObject().value("lines").toArray().first().toObject().value("received"));
            QJsonObject updated = orderJson;
            updated.insert("lines", QJsonArray { answered });
            updated.insert("status", "PARTIALLY_RECEIVED");
            return FakeResponse::json(updated);
        }));

        const SupplierOrder four = await(suppliers.receivePartially("s1", order, { { "p1", 4 } }, {}));
        // The first attempt is waited for before flushing, so that the 503 is known to fall on the
        // reception of 4.
        QTRY_COMPARE_WITH_TIMEOUT(r.t.server.count("POST", path), 1, 10'000);
        await(suppliers.flushPending());
        r.t.clock.advance(1000);
        // Built on the order returned by the first reception, which already holds the 4.
        await(suppliers.receivePartially("s1", four, { { "p1", 8 } }, {}));
        await(suppliers.flushPending());
        // Still one request: the second reception is held behind the first, which is not due yet.
        QCOMPARE(r.t.server.count("POST", path), 1);

        r.t.clock.advance(30'000);
        await(r.coordinator().periodicSync());
        const auto received
            = [](const QJsonObject& body) { return body.value("lines").toArray().first()["received"].toDouble(); };
        // 4 refused with 503, 4 sent again, then 8.
        QCOMPARE(r.received(path, received), (QList<double> { 4, 4, 8 }));
        const SqlRows stored = await(r.local.rawQuery("SELECT * FROM supplier_orders WHERE id = 'o1'"));
        // The server's reply of 4 must not be what stays in the local row.
        QCOMPARE(SupplierOrder::fromRow(stored.first()).lines.first().receivedQuantity, 8.0);
    }

    // A clock-in queued before the device kept authors has its author in the user it names.
    void aClockInIsSentOnlyUnderItsAuthorsSignIn_data()
    {
        QTest::addColumn<bool>("authorKept");
        QTest::newRow("recorded with its author") << true;
        QTest::newRow("queued before authors were kept") << false;
    }
    void aClockInIsSentOnlyUnderItsAuthorsSignIn()
    {
        QFETCH(bool, authorKept);
        Rig r;
        enregistrerLesEnvoisDuPersonnel(r.t.container);
        AttendanceRepository& attendance = r.t.container.read(attendanceRepositoryProvider);
        SyncQueueService& queue = r.t.container.read(syncQueueServiceProvider);
        const QString start = "/api/shops/s1/attendance/start";
        r.t.server.on("POST", start, FakeResponse::json(QJsonObject {}, 201));

        // A clocks in offline, then signs out.
        r.signInAs("user-a", "EMPLOYEE");
        // Offline, so that recording the clock-in only puts it in the queue.
        r.t.connectivity.setOnline(false);
        if (authorKept)
            await(attendance.commencer("s1"));
        else {
            // Written straight into the queue with no author set; its payload names user-a in
            // userId, and that is where the queue must find the author.
            PendingOperation legacy = operationEnFile(
                "in", AttendanceRepository::typeDebut, r.t.clock.now(), { { "id", "j1" }, { "userId", "user-a" } });
            legacy.shopId = "s1";
            ecrireEnFile(r.local, legacy);
        }
        const QList<PendingOperation> queued = await(queue.pendingOperations());
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].recordedBy, QString("user-a"));
        // The role cannot be drawn from the old payload, so it stays empty rather than being made
        // up.
        QCOMPARE(queued[0].recordedByRole, authorKept ? std::optional<QString>("EMPLOYEE") : std::nullopt);

        // B, then the owner, sign in on the same device: A's clock-in stays, unseen and unsent.
        for (const auto& [user, role] : { std::pair { "user-b", "EMPLOYEE" }, std::pair { "owner", "OWNER" } }) {
            // Signing in happens while the device is offline, so nothing goes out before both
            // flushes run under the new user. Neither another employee nor the owner may send it.
            r.signInAs(user, role);
            r.t.connectivity.setOnline(true);
            await(attendance.flushPending());
            await(r.coordinator().periodicSync());
            // The container's queue lists what the signed-in user may see, so the list is empty
            // although A's row is still stored; the later steps prove that it was kept.
            QVERIFY(await(queue.pendingOperations()).isEmpty());
            QCOMPARE(r.t.server.count("POST", start), 0);
            r.t.connectivity.setOnline(false);
        }
        // B's own clock-in goes under B's sign-in.
        r.signInAs("user-b", "EMPLOYEE");
        r.t.connectivity.setOnline(true);
        await(attendance.commencer("s1"));
        await(attendance.flushPending());
        QCOMPARE(r.t.server.count("POST", start), 1);
        // B's request is the first one the path receives, which shows that A's waiting clock-in
        // did not slip in before it.
        QCOMPARE(r.t.server.requestsTo("POST", start)[0].header("Authorization"), "Bearer jeton-user-b");

        // A signs in again: the clock-in goes once, with A's token.
        r.signInAs("user-a", "EMPLOYEE");
        // Three passes in a row, to show that the clock-in goes once and is not repeated.
        await(attendance.flushPending());
        await(r.coordinator().periodicSync());
        await(attendance.flushPending());
        const QList<RecordedRequest> sent = r.t.server.requestsTo("POST", start);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].header("Authorization"), "Bearer jeton-user-a");
        // The id is the one recorded at the start, so it is A's own clock-in that went and not a
        // new one.
        QCOMPARE(sent[1].json().toObject().value("id"), queued[0].payload.value("id"));
    }

    void anOperationWrittenInsideATransactionNamesItsAuthor()
    {
        Rig r;
        r.signInAs("user-m", "SHOP_MANAGER");
        SyncQueueService& queue = r.t.container.read(syncQueueServiceProvider);
        // The enqueue is given the transaction's executor, so the row is written with the rest of
        // the transaction. No author is passed in: it has to come from the session.
        const PendingOperation made = await(r.local.transaction([&queue](SqlExecutor& sql) {
            return queue.enqueue(sql, "CUSTOMER_CREATED", { { "id", "c1" } }, "s1");
        }));
        const QList<PendingOperation> stored = await(queue.pendingOperations());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, made.id);
        QCOMPARE(stored[0].recordedBy, QString("user-m"));
        QCOMPARE(stored[0].recordedByRole, QString("SHOP_MANAGER"));
        // The author is kept in the stored payload, out of the one the senders read.
        QCOMPARE(stored[0].payload, (QJsonObject { { "id", "c1" } }));
        const SqlRows rows = await(r.local.rawQuery("SELECT * FROM pending_operations"));
        // The author adds no column of its own: it goes into payload_json under two keys starting
        // with an underscore, taken out again when the row is read.
        QCOMPARE(rows[0].size(), 10);
        QCOMPARE(QJsonDocument::fromJson(rows[0].value("payload_json").toString().toUtf8()).object(),
            (QJsonObject { { "id", "c1" }, { "_recordedBy", "user-m" }, { "_recordedByRole", "SHOP_MANAGER" } }));
    }
};

QUARNET_GUILESS_TEST(TestOrdreDesEnvois)

} // namespace tst_ordre_des_envois
#include "tst_ordre_des_envois.moc"
