/*
 * Guards the stored form of queued operations: what is read from a payload must be written back
 * with the same keys and values. Each row gives an operation type and its JSON; the test lets the
 * holds methods pick the payload kind, reads the operation, writes it again and compares the two
 * objects. For a salary advance it also checks the body that is sent, which differs from the
 * stored one.
 */
#include "features/expense/domain/expense_payloads.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_expense_payloads {

// An expense, a day of work and an advance, stored as they have been queued so far, read back and write back
// as stored; an advance is sent without the employee's name, and without a note it does not have.
class TestExpensePayloads : public QObject
{
    Q_OBJECT
private slots:
    void eachStoredFormWritesBackAsStored_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("expense with a receipt")
            << "EXPENSE_RECORDED"
            << QByteArray(R"({"clientExpenseId":"d-1","category":"LOYER","amount":15000,"paymentMethod":"CASH",
                "note":"Décembre","receiptPhotoBase64":"AAEC","receiptPhotoContentType":"image/jpeg"})");
        // The keys that are absent here must stay absent: writing a null note or receipt would
        // make the objects differ.
        QTest::newRow("expense")
            << "EXPENSE_RECORDED"
            << QByteArray(R"({"clientExpenseId":"d-2","category":"TRANSPORT","amount":500,"paymentMethod":"CASH"})");
        QTest::newRow("day started") << "ATTENDANCE_STARTED" << QByteArray(R"({"id":"j-1","userId":"u-1"})");
        QTest::newRow("day ended") << "ATTENDANCE_ENDED" << QByteArray(R"({"id":"j-1"})");
        // Here the null note is part of the stored form and must come back as null, unlike the
        // expense above, whose missing note stays missing.
        QTest::newRow("advance without a note")
            << "SALARY_ADVANCE_GIVEN"
            << QByteArray(
                   R"({"clientId":"a-1","employeeId":"e-1","employeeName":"Paul","amount":5000,"paymentMethod":"CASH","note":null})");
    }
    void eachStoredFormWritesBackAsStored()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        PendingOperation operation;
        operation.operationType = type;
        operation.payload = QJsonDocument::fromJson(payload).object();
        QJsonObject written;
        if (expensePayload.holds(operation))
            written = expensePayload.read(operation).toJson();
        else if (attendanceStartedPayload.holds(operation))
            written = attendanceStartedPayload.read(operation).toJson();
        else if (attendanceEndedPayload.holds(operation))
            written = attendanceEndedPayload.read(operation).toJson();
        else
            written = salaryAdvancePayload.read(operation).toJson();
        // The comparison is between parsed objects, so key order and the line break inside the
        // first payload do not count, but a null value and a missing key do differ.
        QCOMPARE(written, operation.payload);
        // The sent body is another form than toJson, with fewer keys, and only the advance row
        // gets here.
        if (salaryAdvancePayload.holds(operation))
            QCOMPARE(salaryAdvancePayload.read(operation).sentBody(),
                (QJsonObject {
                    { "clientId", "a-1" }, { "employeeId", "e-1" }, { "amount", 5000 }, { "paymentMethod", "CASH" } }));
    }
};

QUARNET_GUILESS_TEST(TestExpensePayloads)

} // namespace tst_expense_payloads

#include "tst_expense_payloads.moc"
