/*
 * Covers the sales repository from the body it builds to the history it keeps. A sale is always
 * queued first; a pass then posts it, and until the server accepts it the queue supplies the
 * unsent count, its amount and the customer's pending credit. History reads go to the server and
 * fall back on a stored first page, while cancelling, returning goods and listing sellers work
 * only online. Some tests write operations straight into the queue to reach states that are
 * awkward to produce through recordSale.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "discount_case.h"
#include "features/sales/data/sales_providers.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_sales_repository {

namespace {

const QString salesPath = "/api/shops/shop-1/sales";

// Fields not set here, such as the variant, serial numbers and free price, keep their defaults,
// and the tests that need them fill them in.
CartLine ligne(const QString& productId, double price, double quantity)
{
    CartLine line;
    line.productId = productId;
    line.productName = productId;
    line.unitPrice = price;
    line.currency = "XAF";
    line.quantity = quantity;
    return line;
}

// A complete sale as the server returns it, with a payment that matches its total. Tests remove
// nothing from it: a malformed answer is written out separately.
QJsonObject serverSale(const QString& id)
{
    return { { "id", id }, { "shopId", "shop-1" }, { "clientSaleId", QString("c-" + id) }, { "subtotal", 1500 },
        { "totalAmount", 1500 }, { "currency", "XAF" }, { "createdAt", "2026-03-02T08:00:00Z" },
        { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 1500 } } } } };
}

// The smallest sale that can be sent: one article paid in cash for its exact price. The five empty
// values are the discount, customer, due date, till and cash received.
NewSale cashSale(double amount, const QString& shop = "shop-1")
{
    return { shop, { ligne("p1", amount, 1) }, { SalePayment { amount, "CASH", std::nullopt } }, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt };
}

// Signs in and declares two shops, so that a test can check that one shop's sales do not show up
// in the other. As a member, db comes before t and so outlives the container.
struct Fixture
{
    explicit Fixture(bool online = true) : t(online)
    {
        t.signIn();
        connaitreLesBoutiques(db.open(), { "shop-1", "shop-2" });
    }
    SalesRepository& repo() { return t.container.read(salesRepositoryProvider); }
    SyncQueueService& queue() { return t.container.read(syncQueueServiceProvider); }

    TemporaryDatabase db;
    TestContainer t;
};

} // namespace

class TestSalesRepository : public QObject
{
    Q_OBJECT
private slots:
    void splitCreditSaleOfflineIsQueuedCountedThenSentOnceByTheCoordinator()
    {
        Fixture f(false);
        // Must come before the coordinator's pass further down, which is expected to take the
        // sales along.
        enregistrerSynchronisationDesVentes(f.t.container);
        CartLine free = ligne("forfait", 2500, 1);
        free.freePrice = true;
        free.forfaitId = "f-1";
        // Two phones at 10000 and one free-price line at 2500 give 22500, the same as the three
        // payments together.
        CartLine phone = ligne("tel", 10000, 2);
        phone.serialNumbers = { "IMEI-1", "IMEI-2" };
        phone.variantId = "v-noir";
        const NewSale sale { "shop-1", { phone, free },
            { SalePayment { 5000, "CASH", std::nullopt }, SalePayment { 7500, "MOBILE_MONEY", QString("MP-42") },
                SalePayment { 10000, "CREDIT", std::nullopt } },
            SaleDiscount { "FIXED", 500 }, QString("cust-1"), QDate(2026, 3, 31), QString("till-1"), 6000.0 };
        const PendingOperation queued = await(f.repo().recordSale(sale));
        QCOMPARE(queued.operationType, "SALE_CREATED");
        // Recording gives back the queued operation without contacting the server.
        QCOMPARE(f.t.server.requestCount(), 0);

        const QJsonObject body = queued.payload;
        // The identifier is generated when the sale is recorded, and fromString returns a null
        // UUID if the text is not one.
        QCOMPARE(QUuid::fromString(body.value("clientSaleId").toString()).isNull(), false);
        QCOMPARE(body.value("payments").toArray(),
            (QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 5000 } },
                QJsonObject { { "method", "MOBILE_MONEY" }, { "amount", 7500 }, { "reference", "MP-42" } },
                QJsonObject { { "method", "CREDIT" }, { "amount", 10000 } } }));
        QCOMPARE(body.value("discount").toObject(), (QJsonObject { { "type", "FIXED" }, { "value", 500 } }));
        // Only the free-price line sends a unitPrice. The phone goes without its price, and the
        // forfaitId does not appear in the body at all.
        QCOMPARE(body.value("items").toArray(),
            (QJsonArray { QJsonObject { { "productId", "tel" }, { "variantId", "v-noir" }, { "quantity", 2 },
                              { "serialNumbers", QJsonArray { "IMEI-1", "IMEI-2" } } },
                QJsonObject { { "productId", "forfait" }, { "quantity", 1 }, { "unitPrice", 2500 } } }));
        QCOMPARE(body.value("customerId").toString(), "cust-1");
        QCOMPARE(body.value("dueDate").toString(), "2026-03-31");
        QCOMPARE(body.value("clientCashSessionId").toString(), "till-1");
        QCOMPARE(body.value("cashReceived").toDouble(), 6000.0);
        // The waiting time is not known yet, so it is added on sending and not stored.
        QVERIFY(!body.contains("queuedSeconds"));

        VentesNonEnvoyees unsent = await(f.repo().unsentSales("shop-1"));
        QCOMPARE(unsent.nombre, 1);
        // 5000 + 7500 + 10000: the part on credit counts as well, and the 500 discount is not
        // taken off.
        QCOMPARE(unsent.montant, 22500.0);
        QVERIFY(!unsent.dernierRefus);
        // Only the CREDIT payment counts towards the customer's debt, not the whole sale.
        QCOMPARE(await(f.repo().pendingCreditFor("cust-1", "shop-1")), 10000.0);
        QCOMPARE(await(f.repo().pendingCreditFor("cust-2", "shop-1")), 0.0);

        // Offline, the pass sends nothing and does not fail.
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.requestCount(), 0);

        // 90900 ms must be sent as 90 whole seconds: the fraction is dropped, not rounded up to
        // 91.
        f.t.clock.advance(90900);
        // The delayed answer leaves the sale in flight for a while, so that another pass has a
        // chance to pick it up too.
        f.t.server.on("POST", salesPath, FakeResponse::json(QJsonObject {}, 201).delayed(100));
        f.t.connectivity.setOnline(true);
        // The coordinator's pass and the counter's own are both created before either is awaited,
        // and a third follows. One POST in total shows that they do not send the sale twice.
        auto coordinator = f.t.container.read(connectivitySyncCoordinatorProvider).periodicSync();
        auto counter = f.repo().flushPending();
        await(std::move(counter));
        await(std::move(coordinator));
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.count("POST", salesPath), 1);
        QJsonObject sent = f.t.server.requestsTo("POST", salesPath)[0].json().toObject();
        QCOMPARE(sent.value("queuedSeconds").toInteger(), 90);
        sent.remove("queuedSeconds");
        // Apart from queuedSeconds, the body is sent exactly as it was stored, with the same
        // clientSaleId.
        QCOMPARE(sent, body);
        QCOMPARE(await(f.repo().unsentSales("shop-1")).nombre, 0);
        QCOMPARE(await(f.repo().pendingCreditFor("cust-1", "shop-1")), 0.0);
    }

    void bodyLeavesOutWhatWasNotGiven()
    {
        const QJsonObject body = SalesRepository::saleBody(cashSale(1500), "id-1").toJson();
        // QJsonObject returns its keys sorted, so this list is complete and does not depend on the
        // order of insertion.
        QCOMPARE(body.keys(), (QStringList { "clientSaleId", "items", "payments" }));
        QCOMPARE(
            body.value("items").toArray()[0].toObject(), (QJsonObject { { "productId", "p1" }, { "quantity", 1 } }));
        NewSale none = cashSale(1500);
        // The type decides: with "NONE" the discount is left out even though its value is 300.
        none.discount = SaleDiscount { "NONE", 300 };
        QVERIFY(!SalesRepository::saleBody(none, "id-2").toJson().contains("discount"));
    }

    void discountSentIsTheBoundedValue_data() { DiscountCase::table(); }
    void discountSentIsTheBoundedValue()
    {
        const DiscountCase c = DiscountCase::row();
        NewSale sale = cashSale(1000);
        // Replaces the single line by a subtotal of 2 × 1000 + 1000 = 3000, the amount the
        // discount cases apply to.
        sale.lines = { ligne("p1", 1000, 2), ligne("p2", 1000, 1) };
        sale.discount = SaleDiscount { c.type, c.value };
        const QJsonObject body = SalesRepository::saleBody(sale, "id").toJson();
        // Some cases expect no discount in the body. The test then stops, as there is no type or
        // value left to compare.
        QCOMPARE(body.contains("discount"), c.carried());
        if (!c.carried())
            return;
        const QJsonObject discount = body.value("discount").toObject();
        QCOMPARE(discount.value("type").toString(), c.type);
        QCOMPARE(discount.value("value").toDouble(), c.sent);
    }

    void refusalsAndTransientFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("conflict") << 409 << "Produit désactivé : Riz 5 kg";
        QTest::newRow("invalid payload") << 400 << "Vente incomplète.";
        // An empty refusal marks the transient case: the server does send a message, but it must
        // not be shown as a refusal.
        QTest::newRow("unavailable") << 503 << "";
    }

    void refusalsAndTransientFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, refusal);
        Fixture f;
        f.t.server.on("POST", salesPath,
            FakeResponse::json(QJsonObject { { "message", refusal.isEmpty() ? "Maintenance" : refusal } }, status));
        await(f.repo().recordSale(cashSale(1500)));
        await(f.repo().flushPending());
        // Recording and flushing lead to a single POST, so a failed sale is not tried again at
        // once.
        QCOMPARE(f.t.server.count("POST", salesPath), 1);
        const VentesNonEnvoyees unsent = await(f.repo().unsentSales("shop-1"));
        // Refused or merely delayed, the sale still counts as unsent with its full amount.
        QCOMPARE(unsent.nombre, 1);
        QCOMPARE(unsent.montant, 1500.0);
        if (refusal.isEmpty()) {
            QVERIFY(!unsent.dernierRefus);
        } else {
            QVERIFY(unsent.dernierRefus);
            // Compares the end only, because other text may come before the server's message.
            QVERIFY2(unsent.dernierRefus->endsWith(refusal), qPrintable(*unsent.dernierRefus));
        }
    }

    void latestRefusalWinsAndGivenUpSalesLeaveTheActiveCount()
    {
        Fixture f;
        LocalDatabase& db = f.db.open();
        const QDateTime t0(QDate(2026, 3, 1), QTime(10, 0));
        // Only the first of the three payments can be read. The one without a method and with a
        // text amount, and the bare 7, add nothing, so this body is worth 1000.
        const QJsonObject paid { { "payments",
            QJsonArray {
                QJsonObject { { "method", "CASH" }, { "amount", 1000 } }, QJsonObject { { "amount", "x" } }, 7 } } };
        // A conflict refused once, one minute after t0: the older of the two real refusals.
        ecrireEnFile(db,
            refusee(operationEnFile("a", "SALE_CREATED", t0, paid), SortDeLOperation::conflitDEtat, "ancien", 1,
                t0.addSecs(60)));
        // Refused later than "a", so its message is the one to show, although the sale itself has
        // been given up.
        ecrireEnFile(db,
            refusee(operationEnFile("b", "SALE_CREATED", t0.addSecs(1), paid), SortDeLOperation::chargeUtileInvalide,
                "récent", 5, t0.addSecs(120)));
        // The latest failure of the three, but a transient one, so "réseau" must not hide a
        // refusal. It has no payments and counts for 0.
        ecrireEnFile(db,
            refusee(operationEnFile("c", "SALE_CREATED", t0.addSecs(2)), SortDeLOperation::transitoire, "réseau", 0,
                t0.addSecs(500)));
        // Same payments but another type of operation, so it must stay out of the sales figures.
        ecrireEnFile(db, operationEnFile("d", "CASH_SESSION_OPENED", t0.addSecs(3), paid));
        const VentesNonEnvoyees unsent = await(f.repo().unsentSales("shop-1"));
        // Sales a, b and c are unsent, and a and b bring 1000 each.
        QCOMPARE(unsent.nombre, 3);
        QCOMPARE(unsent.montant, 2000.0);
        QCOMPARE(*unsent.dernierRefus, "récent");
        // The sale given up after five invalid-payload refusals is no longer active.
        QCOMPARE(await(f.repo().pendingSalesCount("shop-1")), 2);
        // Only a and c are still active, and c has no amount, which leaves the 1000 of a.
        QCOMPARE(await(f.repo().pendingSalesAmount("shop-1")), 1000.0);
        QCOMPARE(await(f.repo().unsentSales("shop-2")).nombre, 0);
    }

    // A sale whose stored body is damaged elsewhere (an item's quantity of the wrong type: it cannot be sent) still
    // counts for every payment that reads, in the unsent sales, the pending amount and the customer's credit.
    void aDamagedSaleCountsForThePaymentsThatRead()
    {
        Fixture f;
        LocalDatabase& db = f.db.open();
        // Two separate faults: the quantity "deux" makes the sale impossible to send, and the last
        // payment has its amount as text.
        const QJsonObject damaged { { "clientSaleId", "v1" }, { "customerId", "c1" },
            { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", "deux" } } } },
            { "payments",
                QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 1500 } },
                    QJsonObject { { "method", "CREDIT" }, { "amount", 700 } },
                    QJsonObject { { "method", "CASH" }, { "amount", "500" } } } } };
        ecrireEnFile(db, operationEnFile("a", "SALE_CREATED", f.t.clock.now(), damaged));
        // 1500 + 700 = 2200: the amount "500" is skipped because it is a string, not converted.
        QCOMPARE(await(f.repo().unsentSales("shop-1")).montant, 2200.0);
        QCOMPARE(await(f.repo().pendingSalesAmount("shop-1")), 2200.0);
        QCOMPARE(await(f.repo().pendingCreditFor("c1", "shop-1")), 700.0);
    }

    void queuedSecondsAndForeignTypes()
    {
        Fixture f;
        f.t.server.on("POST", salesPath, FakeResponse::json(QJsonObject {}));
        // Created 30 seconds after the current time, as happens when a device's clock is set back.
        PendingOperation operation = operationEnFile("x", "SALE_CREATED", f.t.clock.now().addSecs(30),
            { { "clientSaleId", "v1" },
                { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 1 } } } },
                { "payments", QJsonArray {} } });
        // Calls the sending step directly, without a queued row or a pass.
        await(f.repo().sendToBackend(operation));
        // The age would be -30 seconds, and it is sent as 0 instead.
        QCOMPARE(f.t.server.requestsTo("POST", salesPath)[0].json().toObject().value("queuedSeconds").toInteger(), 0);
        operation.operationType = "EXPENSE_RECORDED";
        QCOMPARE(messageOf(failureOf(f.repo().sendToBackend(operation))),
            "Type d'opération de synchronisation non géré : EXPENSE_RECORDED");
        // Still the single POST from before: an unknown type is refused before anything is sent.
        QCOMPARE(f.t.server.count("POST", salesPath), 1);
    }

    void historyKeepsItsFirstPageForOfflineUse()
    {
        Fixture f;
        f.t.server.on("GET", salesPath, FakeResponse::json(QJsonArray { serverSale("s1"), serverSale("s2") }));
        const CachedResult<QList<Sale>> online = await(f.repo().listSales("shop-1"));
        QCOMPARE(online.data.size(), 2);
        QVERIFY(!online.fromCache);
        const RecordedRequest request = f.t.server.requestsTo("GET", salesPath)[0];
        // Without a query, the repository asks for page 0 with 50 sales, and that is the page it
        // keeps.
        QCOMPARE(request.query.queryItemValue("page"), "0");
        QCOMPARE(request.query.queryItemValue("size"), "50");

        f.t.clock.advance(60000);
        f.t.connectivity.setOnline(false);
        const CachedResult<QList<Sale>> cached = await(f.repo().listSales("shop-1"));
        QVERIFY(cached.fromCache);
        QCOMPARE(cached.data[1].id, "s2");
        // The clock has moved on by a minute, so equal times prove that syncedAt tells when the
        // copy was made and not when it was read.
        QCOMPARE(cached.syncedAt, online.syncedAt);
        // Page 1 is not stored, and the first page must not be passed off as the answer.
        QCOMPARE(messageOf(failureOf(f.repo().listSales("shop-1", SalesQuery { 1, {}, {}, {}, {} }))),
            "Hors ligne : impossible de charger cette recherche dans l'historique des ventes.");
        QCOMPARE(messageOf(failureOf(f.repo().listSales("shop-2"))),
            "Hors ligne : aucun historique de ventes en cache pour cette boutique.");

        // A malformed answer never replaces the last good copy.
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", salesPath, FakeResponse::json(QJsonArray { QJsonObject { { "id", "cassée" } } }));
        // The device is online here: fromCache tells the caller that the fresh answer could not be
        // used.
        QVERIFY(await(f.repo().listSales("shop-1")).fromCache);
        QCOMPARE(await(f.repo().ventesEnCache("shop-1"))->size(), 2);

        // Overwrites the stored copy with a text where the list should be. Reading it must give an
        // empty optional, not an error or an empty list.
        await(EntitySnapshotCache().save("sales:shop-1", QJsonObject { { "sales", "pas une liste" } }));
        QVERIFY(!await(f.repo().ventesEnCache("shop-1")));
    }

    void filteredHistoryQuery()
    {
        Fixture f;
        f.t.server.on("GET", salesPath, FakeResponse::json(QJsonArray {}));
        await(f.repo().listSales(
            "shop-1", SalesQuery { 2, QDate(2026, 3, 1), QDate(2026, 3, 2), QString("CASH"), QString("user-7") }));
        // Dates go out as plain ISO days, without a time.
        const QUrlQuery query = f.t.server.requestsTo("GET", salesPath)[0].query;
        QCOMPARE(query.queryItemValue("page"), "2");
        QCOMPARE(query.queryItemValue("from"), "2026-03-01");
        QCOMPARE(query.queryItemValue("to"), "2026-03-02");
        QCOMPARE(query.queryItemValue("paymentMethod"), "CASH");
        QCOMPARE(query.queryItemValue("createdByUserId"), "user-7");
        // A filtered page is never kept as the offline copy, since it would later pass for the
        // shop's recent history.
        QVERIFY(!await(f.repo().ventesEnCache("shop-1")));
    }

    void onlineOnlyActions()
    {
        Fixture f(false);
        QCOMPARE(messageOf(failureOf(f.repo().cancelSale("s1", "shop-1"))),
            "Hors ligne : impossible d'annuler cette vente.");
        QCOMPARE(messageOf(failureOf(f.repo().recordReturn({}, ReturnOutcome::credit, "r-1", "s1", "shop-1"))),
            "Hors ligne : impossible d'enregistrer ce retour.");
        QCOMPARE(messageOf(failureOf(f.repo().listSellers("shop-1"))),
            "Hors ligne : impossible de charger la liste des vendeurs.");
        // The three actions gave up on the device, before any request.
        QCOMPARE(f.t.server.requestCount(), 0);

        f.t.connectivity.setOnline(true);
        QJsonObject cancelled = serverSale("s1");
        // The returned sale takes its cancelled state from the server's answer, not from the mere
        // success of the call.
        cancelled.insert("cancelled", true);
        f.t.server.on("POST", salesPath + "/s1/cancel", FakeResponse::json(cancelled));
        QVERIFY(await(f.repo().cancelSale("s1", "shop-1")).cancelled);
        f.t.server.on("POST", salesPath + "/s1/returns", FakeResponse::json(serverSale("s1")));
        // The second field is empty and so has no key in the body below, while the part, the
        // quantity of 1.5 and the damaged flag are all sent.
        ReturnedItem item { "p1", std::nullopt, QString("part-2"), 1.5, true };
        await(f.repo().recordReturn({ item }, ReturnOutcome::exchange, "r-1", "s1", "shop-1"));
        QCOMPARE(f.t.server.requestsTo("POST", salesPath + "/s1/returns")[0].json().toObject(),
            (QJsonObject { { "id", "r-1" }, { "outcome", "EXCHANGE" },
                { "items",
                    QJsonArray { QJsonObject { { "productId", "p1" }, { "partId", "part-2" }, { "quantity", 1.5 },
                        { "damaged", true } } } } }));
        f.t.server.on("GET", "/api/shops/shop-1/sellers",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "u1" }, { "email", "awa.diallo@example.com" } } }));
        // The seller has no name, so the label is made from the part of the email before the @:
        // the dot becomes a space and both words take a capital.
        QCOMPARE(await(f.repo().listSellers("shop-1"))[0].libelle(), "Awa Diallo");
    }
};

QUARNET_GUILESS_TEST(TestSalesRepository)

} // namespace tst_sales_repository

#include "tst_sales_repository.moc"
