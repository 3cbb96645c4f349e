/*
 * Checks that payload JSON already stored in the queue can be read into its structs and written
 * back without changing a key or a value. Each data row holds one stored form; the test parses it,
 * chooses the struct from the keys present, and compares the object written with the object read.
 * Reminders get a second check, on the body that is sent.
 */
#include "features/customer/domain/customer_payloads.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_customer_payloads {

// A new customer, a repayment and a reminder, stored as they have been queued so far, read back and write
// back as stored; a reminder is sent without its customer, who is in its address.
class TestCustomerPayloads : public QObject
{
    Q_OBJECT
private slots:
    void eachStoredFormWritesBackAsStored_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("new customer") << QByteArray(
            R"({"id":"c-1","name":"Awa","phone":"+237690000001","creditLimit":null,"nickname":"Tata",
                "secondaryPhone":null,"addressLandmark":"Derrière le marché","notes":null,"type":null,"taxId":null})");
        QTest::newRow("repayment of a sale") << QByteArray(
            R"({"kind":"SALE","saleId":"v-1","customerId":"c-1","method":"CASH","amount":1500,"clientOperationId":"o-1"})");
        // The customerId key is absent here, not null, and must stay absent when written:
        // QJsonObject equality tells a missing key from a null one. The new customer above is the
        // opposite case, with its nulls written out.
        QTest::newRow("repayment of a sale with no customer")
            << QByteArray(R"({"kind":"SALE","saleId":"v-2","method":"CASH","amount":500,"clientOperationId":"o-2"})");
        QTest::newRow("repayment of the balance") << QByteArray(
            R"({"kind":"GLOBAL","customerId":"c-1","method":"MOBILE_MONEY","amount":3000,"clientOperationId":"o-3"})");
        QTest::newRow("reminder about a sale") << QByteArray(
            R"({"customerId":"c-1","channel":"SMS","occurredAt":"2026-12-17T09:00:00.000Z","saleId":"v-1"})");
    }
    void eachStoredFormWritesBackAsStored()
    {
        QFETCH(QByteArray, payload);
        const QJsonObject stored = QJsonDocument::fromJson(payload).object();
        QJsonObject written;
        // The rows carry no type name, so a distinguishing key decides: kind for repayments,
        // channel for reminders. A new customer has neither and falls to the last branch.
        if (stored.contains("kind"))
            written = CreditRepaymentPayload::fromJson(stored).toJson();
        else if (stored.contains("channel"))
            written = CustomerReminderPayload::fromJson(stored).toJson();
        else
            written = CustomerCreatedPayload::fromJson(stored).toJson();
        QCOMPARE(written, stored);
        if (stored.contains("channel")) {
            QJsonObject sent = stored;
            sent.remove("customerId");
            QCOMPARE(CustomerReminderPayload::fromJson(stored).sentBody(), sent);
        }
    }
};

QUARNET_GUILESS_TEST(TestCustomerPayloads)

} // namespace tst_customer_payloads

#include "tst_customer_payloads.moc"
