#include "features/mobile_payment/domain/mobile_money_check_payload.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_mobile_money_check_payload {

// A mark of the day's mobile-money check, stored as it has been queued so far, reads back and writes back as
// stored, its empty note written null.
class TestMobileMoneyCheckPayload : public QObject
{
    Q_OBJECT
private slots:
    void aStoredMarkWritesBackAsStored()
    {
        const QJsonObject stored
            = QJsonDocument::fromJson(R"({"saleId":"v-1","date":"2026-12-17","status":"RECEIVED","note":null})")
                  .object();
        const MobileMoneyCheckPayload mark = MobileMoneyCheckPayload::fromJson(stored);
        QCOMPARE(mark.saleId, "v-1");
        QCOMPARE(mark.date, "2026-12-17");
        QCOMPARE(mark.status, "RECEIVED");
        QVERIFY(!mark.note);
        QCOMPARE(mark.toJson(), stored);
    }
};

QUARNET_GUILESS_TEST(TestMobileMoneyCheckPayload)

} // namespace tst_mobile_money_check_payload

#include "tst_mobile_money_check_payload.moc"
