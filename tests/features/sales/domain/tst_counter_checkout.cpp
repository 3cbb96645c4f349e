/*
 * Runs CounterCheckout on a signed-in offline device and checks what a payment touches: the
 * SALE_CREATED operation in the sync queue, the returned receipt and the cart. The order is
 * freeze, then record or cancel, with finish after a recorded sale. freeze takes a snapshot and
 * returns the amount to pay, record works from that snapshot, and after a success the cart stays
 * frozen until finish. A failed record and a cancel both release the cart with its lines kept.
 * Each case builds its own Fixture, so no queue or cart carries over.
 */
#include "boutique_de_test.h"
#include "client_de_test.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/sales/domain/counter_checkout.h"
#include "produit_de_test.h"
#include "queued_sales.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace tst_counter_checkout {

namespace {

// The fixture's total rests on the price of 1000, and the expected queue items name the id "p1",
// so a change to either has to be made in both places.
Product savon()
{
    Product product = produitDeTest("p1", 10, 0);
    product.name = "Savon";
    product.salePrice = 1000;
    return product;
}

// The amount is fixed to the fixture's total, 2 × 1000 - 200 = 1800; a case that records a
// different total needs its own payment.
PaymentRecord paiement(const QString& method, std::optional<QString> reference = std::nullopt)
{
    PaymentRecord record;
    record.payments = { SalePayment { 1800, method, std::move(reference) } };
    return record;
}

// Two soaps at 1000 with a fixed discount of 200: 1800 to pay, on an offline device of "shop-1".
struct Fixture : SignedInFixture
{
    // The base class is built first, so its database can be opened here and bound to local, which
    // the cases use for direct SQL.
    Fixture() : SignedInFixture(false), local(database.open())
    {
        connaitreLesBoutiques(local, { "shop-1" });
        cart.setCatalogue(std::make_shared<const ProductList>(QList<Product> { savon() }));
        cart.add(savon(), 2);
        cart.setDiscountType("FIXED");
        cart.setDiscountText("200");
    }
    // Reads the queue through the container the checkout was given and drops other operation
    // types, so the size of the result is the number of sales queued for "shop-1".
    QList<QJsonObject> queuedSales()
    {
        QList<QJsonObject> bodies;
        auto reading = t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1"));
        for (const PendingOperation& operation : await(std::move(reading)))
            if (operation.operationType == "SALE_CREATED")
                bodies.append(operation.payload);
        return bodies;
    }

    LocalDatabase& local;
    CounterCart cart;
    // Declared after the cart because members are built in declaration order and the checkout is
    // handed that cart. Both then act on the same one: freezing through the checkout shows on
    // f.cart.
    CounterCheckout checkout { t.container, boutiqueDeLOrganisation(), cart };
};

} // namespace

// The counter's checkout without any screen: what is recorded, what the receipt shows, what is left of the cart.
class TestCounterCheckout : public QObject
{
    Q_OBJECT
private slots:
    void recordsTheFrozenCartOrNothing_data()
    {
        QTest::addColumn<PaymentRecord>("payment");
        QTest::addColumn<bool>("editedWhilePaid");
        QTest::addColumn<bool>("diskFull");
        // Empty for a sale that must be recorded; otherwise the complete message expected, with
        // nothing queued.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QJsonObject>("sent");

        const QJsonArray items { QJsonObject { { "productId", "p1" }, { "quantity", 2 } } };
        const QJsonObject discount { { "type", "FIXED" }, { "value", 200 } };
        const auto payments = [](const QJsonObject& payment) { return QJsonArray { payment }; };

        // 5000 received for 1800 gives 3200 in change. Both figures must reach the receipt, while
        // the queued body is only checked for cashReceived.
        PaymentRecord cash = paiement("CASH");
        cash.cashReceived = 5000;
        cash.changeGiven = 3200;
        const QJsonObject cashSent { { "items", items }, { "discount", discount }, { "cashReceived", 5000 },
            { "payments", payments({ { "method", "CASH" }, { "amount", 1800 } }) } };
        QTest::newRow("cash") << cash << false << false << QString() << cashSent;

        PaymentRecord credit = paiement("CREDIT");
        credit.customer = clientDeTest("cust-1", "Awa");
        credit.dueDate = QDate(2026, 3, 31);
        QTest::newRow("credit with its customer")
            << credit << false << false << QString()
            << QJsonObject { { "items", items }, { "discount", discount }, { "customerId", "cust-1" },
                   { "dueDate", "2026-03-31" },
                   { "payments", payments({ { "method", "CREDIT" }, { "amount", 1800 } }) } };
        // The row above holds its own copy, so clearing the customer affects only the next one.
        // The due date stays, which leaves the missing customer as the sole difference.
        credit.customer.reset();
        QTest::newRow("credit without a customer")
            << credit << false << false
            << "Impossible d'enregistrer la vente : Un client est obligatoire pour un paiement à crédit."
            << QJsonObject {};

        QTest::newRow("mobile money") << paiement("MOBILE_MONEY", QString("MP-42")) << false << false << QString()
                                      << QJsonObject { { "items", items }, { "discount", discount },
                                             { "payments",
                                                 payments({ { "method", "MOBILE_MONEY" }, { "amount", 1800 },
                                                     { "reference", "MP-42" } }) } };

        // The cart edited behind the payment screen: what was frozen is recorded.
        QTest::newRow("edited while paid") << cash << true << false << QString() << cashSent;

        // The payment is the same cash one that succeeds above; the trigger installed for diskFull
        // makes it fail. The cashier sees the general database message, not the trigger's own
        // text.
        QTest::newRow("the queue refuses the write")
            << cash << false << true
            << "Impossible d'enregistrer la vente : Une opération sur la base de données de l'appareil a échoué."
            << QJsonObject {};
    }
    void recordsTheFrozenCartOrNothing()
    {
        QFETCH(PaymentRecord, payment);
        QFETCH(bool, editedWhilePaid);
        QFETCH(bool, diskFull);
        QFETCH(QString, failure);
        QFETCH(QJsonObject, sent);
        Fixture f;
        // Only inserts into the queue table abort. Reading it still works, which queuedSales needs
        // afterwards.
        if (diskFull)
            await(f.local.execute("CREATE TRIGGER disque_plein BEFORE INSERT ON pending_operations "
                                  "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
        QSignalSpy recorded(&f.checkout, &CounterCheckout::saleRecorded);

        QCOMPARE(f.checkout.freeze(), 1800.0);
        QVERIFY(f.cart.isFrozen());
        // A second freeze while a payment is held returns no amount, so one cart cannot be paid
        // twice at once.
        QCOMPARE(f.checkout.freeze(), std::nullopt);
        // The frozen cart takes neither line gesture. The discount is changed too: read at
        // recording time, 50 percent would take 1000 off the 2000, but the 200 of the snapshot
        // must be sent.
        if (editedWhilePaid) {
            f.cart.add(savon(), 1);
            QCOMPARE(f.cart.changeQuantity(0, 1).outcome, CounterCart::QuantityChange::ignored);
            f.cart.setDiscountType("PERCENTAGE");
            f.cart.setDiscountText("50");
        }
        const CheckoutOutcome outcome = await(f.checkout.record(payment));
        // Read before the branch because both outcomes are judged by it: a failure leaves no sale
        // in the queue, a success exactly one.
        const QList<QJsonObject> queued = f.queuedSales();

        if (!failure.isEmpty()) {
            QCOMPARE(outcome.failure, failure);
            QVERIFY(!outcome.recorded());
            QVERIFY(queued.isEmpty());
            QCOMPARE(recorded.count(), 0);
            // The cart as the cashier left it, taking gestures again.
            QVERIFY(!f.cart.isFrozen());
            QVERIFY(!f.checkout.frozen());
            QCOMPARE(f.cart.size(), 1);
            QCOMPARE(f.cart.lines()[0].quantity, 2.0);
            QCOMPARE(f.cart.total(), 1800.0);
            return;
        }
        QVERIFY2(outcome.recorded(), qPrintable(outcome.failure));
        QCOMPARE(queued.size(), 1);
        // A key missing on both sides compares as undefined with undefined, so the cash row also
        // proves that no customerId or dueDate was sent.
        for (const QString key : { "items", "discount", "payments", "customerId", "dueDate", "cashReceived" })
            QVERIFY2(queued[0].value(key) == sent.value(key), qPrintable(key));
        // No till is open in these rows; aSaleIsRecordedWithTheOpenTill covers the opposite case.
        QVERIFY(!queued[0].contains("clientCashSessionId"));

        // The receipt is dereferenced only here, once recorded() has held; the failing rows have
        // already returned.
        const ReceiptData& receipt = *outcome.receipt;
        QCOMPARE(receipt.lines.size(), 1);
        QCOMPARE(receipt.lines[0].quantity, 2.0);
        QCOMPARE(receipt.discountType, "FIXED");
        QCOMPARE(receipt.discountAmount, 200.0);
        QCOMPARE(receipt.total, 1800.0);
        QCOMPARE(receipt.payments.size(), 1);
        QCOMPARE(receipt.payments[0].method, payment.payments[0].method);
        QCOMPARE(
            receipt.customerName, payment.customer ? std::optional<QString>(payment.customer->name) : std::nullopt);
        QCOMPARE(receipt.cashReceived, payment.cashReceived);
        QCOMPARE(receipt.changeGiven, payment.changeGiven);
        // The time has to come from the fixture's clock, or this exact comparison would not hold.
        QCOMPARE(receipt.instant, f.t.clock.now());

        // The next customer's cart, empty and without discount, takes gestures once the receipt has closed.
        QCOMPARE(recorded.count(), 1);
        QVERIFY(f.cart.isEmpty());
        QCOMPARE(f.cart.discountType(), "NONE");
        QCOMPARE(f.cart.discountText(), "0");
        QVERIFY(f.cart.isFrozen());
        f.checkout.finish();
        QVERIFY(!f.cart.isFrozen());
        QVERIFY(!f.checkout.frozen());
    }

    void aSaleIsRecordedWithTheOpenTill()
    {
        Fixture f;
        // The open till is written straight into the table, for the shop the checkout sells in,
        // with no closing details.
        await(f.local.execute(
            "INSERT INTO cash_sessions (client_session_id, shop_id, opening_float, currency, opened_at) "
            "VALUES ('till-1', 'shop-1', 0, 'XAF', '2026-03-02T08:00:00.000')"));
        QVERIFY(f.checkout.freeze());
        QVERIFY(await(f.checkout.record(paiement("CASH"))).recorded());
        // value(0) on an empty list gives an empty object, so a sale that was not queued fails the
        // comparison instead of crashing the run.
        QCOMPARE(f.queuedSales().value(0).value("clientCashSessionId").toString(), "till-1");
    }

    void aPaymentLeftUnfinishedGivesTheCartBack()
    {
        Fixture f;
        QVERIFY(f.checkout.freeze());
        f.checkout.cancel();
        QVERIFY(!f.cart.isFrozen());
        f.cart.add(savon(), 1);
        // Cancelling gave up the first snapshot, so a new freeze is accepted and includes the soap
        // added since: 3 × 1000 - 200 = 2800.
        QCOMPARE(f.checkout.freeze(), 2800.0);
        QCOMPARE(f.checkout.frozen()->lines[0].quantity, 3.0);
    }
};

QUARNET_GUILESS_TEST(TestCounterCheckout)

} // namespace tst_counter_checkout

#include "tst_counter_checkout.moc"
