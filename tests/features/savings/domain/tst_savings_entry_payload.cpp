#include "features/savings/domain/savings_entry_payload.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_savings_entry_payload {

// A savings entry stored as it has been queued so far reads back and writes back as stored; one stored before
// it said where the money came from is taken from the till.
class TestSavingsEntryPayload : public QObject
{
    Q_OBJECT
private slots:
    void aStoredEntryWritesBackAsStored_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("contribution from the till") << QByteArray(
            R"({"clientEntryId":"s-1","direction":"CONTRIBUTION","institution":"Tontine","amount":5000,"note":null,"fromTill":true})");
        QTest::newRow("opening balance") << QByteArray(
            R"({"clientEntryId":"s-2","direction":"CONTRIBUTION","institution":"Banque","amount":90000,"note":"Reprise","fromTill":false,"openingBalance":true})");
    }
    void aStoredEntryWritesBackAsStored()
    {
        QFETCH(QByteArray, payload);
        const QJsonObject stored = QJsonDocument::fromJson(payload).object();
        QCOMPARE(SavingsEntryPayload::fromJson(stored).toJson(), stored);
    }

    void anEntryWithoutItsOriginIsFromTheTill()
    {
        const SavingsEntryPayload entry = SavingsEntryPayload::fromJson(QJsonDocument::fromJson(
            R"({"clientEntryId":"s-3","direction":"WITHDRAWAL","institution":"Tontine","amount":1000})")
                                                                            .object());
        QVERIFY(entry.fromTill);
        QVERIFY(!entry.openingBalance);
        QVERIFY(!entry.note);
    }
};

QUARNET_GUILESS_TEST(TestSavingsEntryPayload)

} // namespace tst_savings_entry_payload

#include "tst_savings_entry_payload.moc"
