/*
 * Installs the application in a test container, then asks the registered rules about queued
 * operations built from raw JSON. Most tests query the rules directly: amount of money, records
 * created, stock moved. One test goes further and queues an operation, runs a sync against a fake
 * server, and compares what was sent with what stayed in the queue. The rules are reached through
 * shared instances, so each test builds an Installed before it reads them.
 */
#include "app/app_routes.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/domain/pending_stock_effects.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "test_waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The rules of the queued operation types as the application registers them when it starts: which move money
// and how much, which create the records they name, and which move stock.
namespace tst_operation_rules {

namespace {

// Sets only the id, the type and the payload. Text that is not valid JSON would give an empty
// payload rather than an error, so a typing mistake in a row shows up as a missing field.
PendingOperation operation(const QString& type, const QByteArray& payload)
{
    PendingOperation op;
    op.id = "op";
    op.operationType = type;
    op.payload = QJsonDocument::fromJson(payload).object();
    return op;
}

// Members are built in the order they are declared: the database exists before `local` is bound to
// what open() returns, and the container exists before the constructor's body installs the
// application in it. They are destroyed in reverse, so the container goes before the database.
struct Installed
{
    Installed() : local(database.open()) { installApplication(t.container); }
    TemporaryDatabase database;
    TestContainer t;
    LocalDatabase& local;
};

// The same key of a stored payload set to null, however deep: in each element of a list, in a nested object.
QJsonValue nulled(const QJsonValue& value, const QString& key)
{
    if (value.isArray()) {
        QJsonArray elements;
        for (const QJsonValue& element : value.toArray())
            elements.append(nulled(element, key));
        return elements;
    }
    // A plain value under another key is kept as it is.
    if (!value.isObject())
        return value;
    // A copy is changed, so the caller keeps its intact payload.
    QJsonObject object = value.toObject();
    // A matching key loses its whole value, list or object included, and nothing is searched
    // inside it; other values are searched in turn. With the key "received",
    // {"lines":[{"productId":"p1","received":4}]} becomes
    // {"lines":[{"productId":"p1","received":null}]}. A key found nowhere changes nothing.
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = it.key() == key ? QJsonValue(QJsonValue::Null) : nulled(it.value(), key);
    return object;
}

} // namespace

class TestOperationRules : public QObject
{
    Q_OBJECT

private slots:
    // An operation that moves money is never erased along with another one: each is known, with its amount.
    void moneyOperationsGiveTheirAmount_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        // For the damaged sale below, 1500 + 700 = 2200: the third payment holds its amount as the
        // text "500" and is left out, while the quantity "deux" has no effect on the total.
        QTest::addColumn<double>("amount");
        // The credit part counts like the cash: 500 + 700 = 1200.
        QTest::newRow("sale") << "SALE_CREATED"
                              << QByteArray(R"({"clientSaleId":"v1","items":[{"productId":"p1","quantity":1}],
                                    "payments":[{"method":"CASH","amount":500},{"method":"CREDIT","amount":700}]})")
                              << 1200.0;
        // Damaged elsewhere, it still counts for each payment that reads, as the unsent sales do.
        QTest::newRow("sale, an item of the wrong type")
            << "SALE_CREATED"
            << QByteArray(R"({"clientSaleId":"v1","items":[{"productId":"p1","quantity":"deux"}],"payments":[)"
                          R"({"method":"CASH","amount":1500},{"method":"CREDIT","amount":700},)"
                          R"({"method":"CASH","amount":"500"}]})")
            << 2200.0;
        QTest::newRow("credit repayment")
            << "CREDIT_REPAYMENT_RECORDED"
            << QByteArray(R"({"kind":"CUSTOMER","customerId":"c1","method":"CASH","amount":1000})") << 1000.0;
        QTest::newRow("layaway instalment")
            << "LAYAWAY_PAYMENT_RECORDED"
            << QByteArray(R"({"layawayId":"l1","paymentId":"p1","method":"CASH","amount":2500})") << 2500.0;
        QTest::newRow("supplier payment")
            << "SUPPLIER_PAYMENT_RECORDED"
            << QByteArray(R"({"invoiceId":"i1","amount":4000,"method":"CASH","clientPaymentId":"pay-1"})") << 4000.0;
        // The payload names no payment method, and its amount is still read.
        QTest::newRow("expense") << "EXPENSE_RECORDED"
                                 << QByteArray(R"({"clientExpenseId":"e1","category":"LOYER","amount":15000})")
                                 << 15000.0;
        QTest::newRow("salary advance")
            << "SALARY_ADVANCE_GIVEN"
            << QByteArray(R"({"clientId":"a1","employeeId":"u2","amount":3000,"paymentMethod":"CASH"})") << 3000.0;
        QTest::newRow("savings entry")
            << "SAVINGS_ENTRY_RECORDED"
            << QByteArray(R"({"clientEntryId":"s1","direction":"DEPOSIT","institution":"Banque","amount":200})")
            << 200.0;
    }
    void moneyOperationsGiveTheirAmount()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        QFETCH(double, amount);
        Installed app;
        const ReglesDesOperations& rules = ReglesDesOperations::instance();
        // Decided by the type alone, before any payload is looked at.
        QVERIFY(rules.movesMoney(type));
        // Compared as an optional, so an amount that cannot be read fails the row instead of
        // passing for 0.
        QCOMPARE(rules.amount(operation(type, payload)), std::optional<double>(amount));
    }

    // A field the server needs, stored null, is never sent with its kind's default (an amount as 0, a name as ""):
    // the row is unreadable on this device with the field named, and the warning before abandoning it shows no
    // amount. The same payload, in the form already stored on devices, is sent with the value it holds.
    void aRequiredFieldStoredNullIsNeverSentWithADefault_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("sent"); // what the request carries when the field reads
        // Only the digits are looked for, so this row does not fix the name under which the
        // request carries the amount.
        QTest::newRow("credit repayment, amount")
            << "CREDIT_REPAYMENT_RECORDED"
            << QByteArray(
                   R"({"kind":"GLOBAL","customerId":"c1","method":"CASH","amount":1250,"clientOperationId":"r1"})")
            << "amount" << QByteArray("1250");
        // One payload serves three rows, each of which nulls a different field: the amount, the
        // payment's id, then the method.
        const QByteArray instalment = R"({"layawayId":"l1","paymentId":"p1","method":"CASH","amount":2500})";
        QTest::newRow("layaway instalment, amount")
            << "LAYAWAY_PAYMENT_RECORDED" << instalment << "amount" << QByteArray("2500");
        QTest::newRow("layaway instalment, its id")
            << "LAYAWAY_PAYMENT_RECORDED" << instalment << "paymentId" << QByteArray(R"("paymentId":"p1")");
        QTest::newRow("layaway instalment, method")
            << "LAYAWAY_PAYMENT_RECORDED" << instalment << "method" << QByteArray(R"("method":"CASH")");
        // Here the name and the value are searched together, without a space after the colon, so
        // the body has to be compact JSON.
        QTest::newRow("till opened, opening float")
            << "CASH_SESSION_OPENED"
            << QByteArray(R"({"clientSessionId":"cs1","openingFloat":10000,"openedAt":"2026-03-02T07:00:00.000Z"})")
            << "openingFloat" << QByteArray(R"("openingFloat":10000)");
        // The intact payload already holds a null closingNote and must still be sent: only a null
        // in a required field stops an operation.
        QTest::newRow("till closed, counted cash")
            << "CASH_SESSION_CLOSED"
            << QByteArray(R"({"clientSessionId":"cs1","countedCash":42500,"closedAt":"2026-03-02T18:00:00.000Z",)"
                          R"("closingNote":null})")
            << "countedCash" << QByteArray(R"("countedCash":42500)");
        // The order and the due date are null even in the intact payload, so an invoice goes out
        // without them.
        QTest::newRow("supplier invoice, amount")
            << "SUPPLIER_INVOICE_CREATED"
            << QByteArray(
                   R"({"clientInvoiceId":"i2","supplierId":"sup1","orderId":null,"amount":75000,"dueDate":null})")
            << "amount" << QByteArray(R"("amount":75000)");
        QTest::newRow("supplier payment, amount")
            << "SUPPLIER_PAYMENT_RECORDED"
            << QByteArray(R"({"invoiceId":"i1","amount":4000,"method":"CASH","clientPaymentId":"pay-1"})") << "amount"
            << QByteArray(R"("amount":4000)");
        // The null note is part of the intact payload and must not block either savings row.
        const QByteArray savings = R"({"clientEntryId":"s1","direction":"DEPOSIT","institution":"Banque",)"
                                   R"("amount":2000,"note":null})";
        QTest::newRow("savings entry, amount") << "SAVINGS_ENTRY_RECORDED" << savings << "amount" << QByteArray("2000");
        QTest::newRow("savings entry, direction")
            << "SAVINGS_ENTRY_RECORDED" << savings << "direction" << QByteArray("DEPOSIT");
        const QByteArray expense
            = R"({"clientExpenseId":"e1","category":"TRANSPORT","amount":15000,"paymentMethod":"CASH"})";
        QTest::newRow("expense, amount") << "EXPENSE_RECORDED" << expense << "amount" << QByteArray("15000");
        QTest::newRow("expense, category") << "EXPENSE_RECORDED" << expense << "category" << QByteArray("TRANSPORT");
        const QByteArray advance = R"({"clientId":"a1","employeeId":"u2","employeeName":"Jean","amount":3000,)"
                                   R"("paymentMethod":"CASH","note":null})";
        QTest::newRow("salary advance, amount") << "SALARY_ADVANCE_GIVEN" << advance << "amount" << QByteArray("3000");
        QTest::newRow("salary advance, employee")
            << "SALARY_ADVANCE_GIVEN" << advance << "employeeId" << QByteArray("u2");
        // The field sits inside a line of the list. Nulling it leaves stockDelta at {"p1":4}, so
        // the quantity can still be found elsewhere in the payload, yet the operation must not be
        // sent.
        QTest::newRow("partial reception, received")
            << "SUPPLIER_ORDER_PARTIAL"
            << QByteArray(
                   R"({"orderId":"o1","lines":[{"productId":"p1","received":4,"damaged":0}],"stockDelta":{"p1":4}})")
            << "received" << QByteArray(R"("received":4)");
        QTest::newRow("product, name")
            << "PRODUCT_CREATED"
            << QByteArray(
                   R"({"id":"p9","name":"Savon","salePrice":500,"minStock":0,"unitOfMeasure":"PIECE","initialStock":3})")
            << "name" << QByteArray("Savon");
        QTest::newRow("supplier change, name")
            << "SUPPLIER_UPDATED"
            << QByteArray(R"({"supplierId":"sup1","name":"Grossiste","phone":"690000000","address":null,"notes":null})")
            << "name" << QByteArray("Grossiste");
        // Shared by two rows: one loses the supplier, the other the id that the device gave the
        // order.
        const QByteArray order
            = R"({"clientOrderId":"o2","supplierId":"sup1","lines":[{"productId":"p1","quantity":10}]})";
        QTest::newRow("supplier order, supplier")
            << "SUPPLIER_ORDER_CREATED" << order << "supplierId" << QByteArray("sup1");
        QTest::newRow("supplier order, its id")
            << "SUPPLIER_ORDER_CREATED" << order << "clientOrderId" << QByteArray("o2");
        // The whole list becomes null here, not a field within it; the text expected in the
        // request comes from its single line.
        QTest::newRow("supplier order change, lines")
            << "SUPPLIER_ORDER_UPDATED" << QByteArray(R"({"orderId":"o1","lines":[{"productId":"p1","quantity":12}]})")
            << "lines" << QByteArray(R"("quantity":12)");
        // As with the order's lines, the list itself is nulled, and a part's name shows that it
        // was sent.
        QTest::newRow("parts, parts")
            << "PARTS_DECLARED"
            << QByteArray(R"({"productId":"p1","parts":[{"id":"m1","name":"Sachet","quantityPerUnit":1}]})") << "parts"
            << QByteArray("Sachet");
        QTest::newRow("reminder, channel")
            << "CUSTOMER_REMINDER_RECORDED"
            << QByteArray(R"({"customerId":"c1","channel":"SMS","occurredAt":"2026-03-02T07:00:00.000Z"})") << "channel"
            << QByteArray("SMS");
        QTest::newRow("mobile-money check, status")
            << "MOBILE_MONEY_CHECK_MARKED"
            << QByteArray(R"({"saleId":"v1","date":"2026-03-02","status":"RECEIVED","note":null})") << "status"
            << QByteArray("RECEIVED");
    }
    void aRequiredFieldStoredNullIsNeverSentWithADefault()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, stored);
        QFETCH(QString, field);
        QFETCH(QByteArray, sent);
        // Each row runs twice, intact first. That pass proves the payload can be sent, so in the
        // second pass the nulled field alone explains why nothing goes out.
        for (const bool damaged : { false, true }) {
            // Built anew for each pass: a request or a queued row left by the intact pass would
            // spoil the checks on the damaged one.
            Installed app;
            app.t.signIn();
            connaitreLesBoutiques(app.local, { "s1" });
            // Every POST, PUT or PATCH under /api/ is accepted with an empty object, so a refusal
            // by the server cannot be what keeps a row in the queue.
            for (const char* verb : { "POST", "PUT", "PATCH" })
                app.t.server.on(verb, "/api/*", FakeResponse::json(QJsonObject {}, 201));
            const QJsonObject payload = QJsonDocument::fromJson(stored).object();
            PendingOperation queued
                = operationEnFile("op", type, app.t.clock.now(), damaged ? nulled(payload, field).toObject() : payload);
            // The same shop as the one made known above.
            queued.shopId = "s1";
            queued.recordedBy = "user-1";
            queued.recordedByRole = "OWNER";
            ecrireEnFile(app.local, queued);

            await(app.t.container.read(connectivitySyncCoordinatorProvider).periodicSync());
            // Requests and queue are read only after this, so that work started by the sync has
            // ended before it is judged.
            QVERIFY(waitUntilQuiet());
            const QList<RecordedRequest> requests = app.t.server.requests();
            const QList<PendingOperation> left
                = await(app.t.container.read(syncQueueServiceProvider).pendingOperations());
            if (!damaged) {
                // One matching request is enough, as the sync may send others. On failure the
                // message gives the row's last error if one is still queued.
                QVERIFY2(std::any_of(requests.cbegin(), requests.cend(),
                             [&](const RecordedRequest& request) { return request.body.contains(sent); }),
                    qPrintable(left.isEmpty() ? QString("nothing sent") : left.first().lastError.value_or("?")));
                continue;
            }
            // No request at all may leave, not even one without the field. The list is empty when
            // this passes, and value(0) then gives a default request, so the message can be built
            // without reading past the end.
            QVERIFY2(requests.isEmpty(), qPrintable(requests.value(0).path + " " + requests.value(0).body));
            // The damaged row stays in the queue, where the user can still see it, instead of
            // being dropped.
            QCOMPARE(left.size(), 1);
            const QString why = left.first().lastError.value_or(QString());
            // The field is named by its own key, without its path: a null in a line of a reception
            // gives « received ».
            QCOMPARE(why, "Illisible sur ce téléphone : le champ « " + field + " » est manquant.");
            // Holds even where the amount itself is intact: a layaway instalment without its
            // paymentId still stores 2500, but gives no amount. A damaged sale differs, as it
            // counts each payment that reads.
            QCOMPARE(ReglesDesOperations::instance().amount(left.first()), std::nullopt);
        }
    }

    void otherOperationsMoveNoMoney()
    {
        Installed app;
        // Opening the till is in this list although its payload holds an opening float: a figure
        // in a payload does not make an operation one that moves money. The type is passed as the
        // message, to tell which one failed.
        for (const char* type : { "PRODUCT_CREATED", "CUSTOMER_CREATED", "SUPPLIER_CREATED", "STOCK_MOVEMENT_CREATED",
                 "SUPPLIER_ORDER_PARTIAL", "CUSTOMER_REMINDER_RECORDED", "ATTENDANCE_STARTED", "CASH_SESSION_OPENED",
                 "MOBILE_MONEY_CHECK_MARKED" })
            QVERIFY2(!ReglesDesOperations::instance().movesMoney(type), type);
    }

    // What a creation creates is known whatever its other fields hold, so that what names it waits for it.
    void creationsKnowTheRecordTheyCreatePastDamage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        // Written as the kind of record, a colon, then the id found in the payload.
        QTest::addColumn<QString>("record");
        // The price is text where a number belongs, but the id reads. Each row damages a field
        // other than the id, and the key that holds the id varies: id, clientSupplierId,
        // clientOrderId or clientInvoiceId.
        QTest::newRow("product") << "PRODUCT_CREATED" << QByteArray(R"({"id":"p-local","salePrice":"500"})")
                                 << "product:p-local";
        QTest::newRow("customer") << "CUSTOMER_CREATED" << QByteArray(R"({"id":"c-local","phone":699000000})")
                                  << "customer:c-local";
        QTest::newRow("supplier") << "SUPPLIER_CREATED" << QByteArray(R"({"clientSupplierId":"s-local","name":7})")
                                  << "supplier:s-local";
        // Neither the unusable lines nor the supplier named beside them may hide the order's own
        // id.
        QTest::newRow("supplier order") << "SUPPLIER_ORDER_CREATED"
                                        << QByteArray(R"({"clientOrderId":"o-local","supplierId":"s1","lines":"x"})")
                                        << "order:o-local";
        QTest::newRow("supplier invoice")
            << "SUPPLIER_INVOICE_CREATED"
            << QByteArray(R"({"clientInvoiceId":"i-local","supplierId":"s1","amount":"beaucoup"})")
            << "invoice:i-local";
    }
    void creationsKnowTheRecordTheyCreatePastDamage()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, record);
        Installed app;
        const ReglesDesOperations& rules = ReglesDesOperations::instance();
        QVERIFY(rules.createsRecords(type));
        // Only the presence of the record is required; the message lists what was found instead.
        QVERIFY2(rules.createdRecords(operation(type, payload)).contains(record),
            qPrintable(rules.createdRecords(operation(type, payload)).join(", ")));
    }

    void theSalesMovementsAndReceptionsMoveStock()
    {
        // Not used by name: building it is what registers the types read below.
        Installed app;
        // The whole list is compared, order included, so adding a type that moves stock, or
        // registering these in another order, means changing this line.
        QCOMPARE(PendingStockEffects::instance().operationTypes(),
            (QStringList { "SALE_CREATED", "STOCK_MOVEMENT_CREATED", "SUPPLIER_ORDER_PARTIAL" }));
    }
};

QUARNET_TEST(TestOperationRules)

} // namespace tst_operation_rules

#include "tst_operation_rules.moc"
