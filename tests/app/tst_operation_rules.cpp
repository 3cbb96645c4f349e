#include "app/app_routes.h"
#include "core/sync/regles_des_operations.h"
#include "features/catalog/domain/pending_stock_effects.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

// The rules of the queued operation types as the application registers them when it starts: which move money
// and how much, which create the records they name, and which move stock.
namespace tst_operation_rules {

namespace {

PendingOperation operation(const QString& type, const QByteArray& payload)
{
    PendingOperation op;
    op.id = "op";
    op.operationType = type;
    op.payload = QJsonDocument::fromJson(payload).object();
    return op;
}

struct Installed
{
    Installed()
    {
        database.open();
        installApplication(t.container);
    }
    TemporaryDatabase database;
    TestContainer t;
};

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
        QTest::addColumn<double>("amount");
        QTest::newRow("sale") << "SALE_CREATED" << QByteArray(R"({"payments":[{"method":"CASH","amount":500},
                                               {"method":"CREDIT","amount":700}]})")
                              << 1200.0;
        QTest::newRow("credit repayment")
            << "CREDIT_REPAYMENT_RECORDED"
            << QByteArray(R"({"kind":"CUSTOMER","customerId":"c1","method":"CASH","amount":1000})") << 1000.0;
        QTest::newRow("layaway instalment")
            << "LAYAWAY_PAYMENT_RECORDED"
            << QByteArray(R"({"layawayId":"l1","paymentId":"p1","method":"CASH","amount":2500})") << 2500.0;
        QTest::newRow("supplier payment")
            << "SUPPLIER_PAYMENT_RECORDED"
            << QByteArray(R"({"invoiceId":"i1","amount":4000,"method":"CASH","clientPaymentId":"pay-1"})") << 4000.0;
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
        QVERIFY(rules.movesMoney(type));
        QCOMPARE(rules.amount(operation(type, payload)), std::optional<double>(amount));
    }

    void otherOperationsMoveNoMoney()
    {
        Installed app;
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
        QTest::addColumn<QString>("record");
        QTest::newRow("product") << "PRODUCT_CREATED" << QByteArray(R"({"id":"p-local","salePrice":"500"})")
                                 << "product:p-local";
        QTest::newRow("customer") << "CUSTOMER_CREATED" << QByteArray(R"({"id":"c-local","phone":699000000})")
                                  << "customer:c-local";
        QTest::newRow("supplier") << "SUPPLIER_CREATED" << QByteArray(R"({"clientSupplierId":"s-local","name":7})")
                                  << "supplier:s-local";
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
        QVERIFY2(rules.createdRecords(operation(type, payload)).contains(record),
            qPrintable(rules.createdRecords(operation(type, payload)).join(", ")));
    }

    void theSalesMovementsAndReceptionsMoveStock()
    {
        Installed app;
        QCOMPARE(PendingStockEffects::instance().operationTypes(),
            (QStringList { "SALE_CREATED", "STOCK_MOVEMENT_CREATED", "SUPPLIER_ORDER_PARTIAL" }));
    }
};

QUARNET_TEST(TestOperationRules)

} // namespace tst_operation_rules

#include "tst_operation_rules.moc"
