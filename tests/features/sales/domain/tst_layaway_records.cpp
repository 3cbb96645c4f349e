#include "core/errors/app_errors.h"
#include "features/sales/domain/layaway.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_layaway_records {

namespace {

QJsonObject paymentJson(const QString& id, double amount, const QString& at)
{
    return { { "id", id }, { "method", "CASH" }, { "amount", amount }, { "recordedAt", at } };
}

QJsonObject layawayJson(const QJsonArray& payments)
{
    return { { "id", "lay-1" }, { "shopId", "shop-1" }, { "customerId", "cust-1" }, { "totalAmount", 10000 },
        { "payments", payments }, { "createdAt", "2026-02-10T09:00:00Z" } };
}

LayawayPayment queued(const QString& id, double amount)
{
    LayawayPayment p;
    p.id = id;
    p.method = "CASH";
    p.amount = amount;
    p.recordedAt = QDateTime::currentDateTime();
    p.pending = true;
    return p;
}

} // namespace

class TestLayawayRecords : public QObject
{
    Q_OBJECT
private slots:
    void statusCodes_data()
    {
        QTest::addColumn<QJsonValue>("code");
        QTest::addColumn<int>("status");
        QTest::newRow("handed over") << QJsonValue("HANDED_OVER") << int(LayawayStatus::handedOver);
        QTest::newRow("cancelled") << QJsonValue("CANCELLED") << int(LayawayStatus::cancelled);
        QTest::newRow("active") << QJsonValue("ACTIVE") << int(LayawayStatus::active);
        QTest::newRow("unknown") << QJsonValue("PAUSED") << int(LayawayStatus::active);
        QTest::newRow("lower case") << QJsonValue("cancelled") << int(LayawayStatus::active);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << int(LayawayStatus::active);
    }
    void statusCodes()
    {
        QFETCH(QJsonValue, code);
        QFETCH(int, status);
        QCOMPARE(int(layawayStatusFromCode(code)), status);
    }

    void readsDefaultsAndRefusesWhatIsMissing()
    {
        const Layaway l = Layaway::fromJson(layawayJson({}));
        QCOMPARE(l.currency, QStringLiteral("XAF"));
        QVERIFY(l.lines.isEmpty());
        QCOMPARE(l.remainingAmount(), 10000.0);
        QJsonObject broken = layawayJson({});
        broken.insert("totalAmount", "10000");
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Layaway::fromJson(broken));
        QJsonObject badPayment = layawayJson({ QJsonObject { { "id", "p" } } });
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Layaway::fromJson(badPayment));
    }

    void amountsCountQueuedInstalmentsOnceAndNeverGoBelowZero()
    {
        const Layaway server = Layaway::fromJson(layawayJson({ paymentJson("p-1", 6000, "2026-02-11T09:00:00Z") }));
        const Layaway shown = server.avecVersementsEnAttente({ queued("p-1", 6000), queued("p-2", 5000) });
        QCOMPARE(shown.payments.size(), 2); // p-1 is already on the server
        QCOMPARE(shown.paidAmount(), 11000.0);
        QCOMPARE(shown.remainingAmount(), 0.0);
        QVERIFY(shown.fullyPaid());
        QVERIFY(shown.hasPendingPayments());
        // Queued instalments are not the server's: they never reach its JSON.
        QCOMPARE(shown.toJson().value("payments").toArray().size(), 1);
        QCOMPARE(Layaway::fromJson(shown.toJson()).paidAmount(), 6000.0);
    }

    void equalInstantsAreListedByIdentifier()
    {
        const Layaway l = Layaway::fromJson(layawayJson({ paymentJson("p-b", 1, "2026-02-11T09:00:00Z"),
            paymentJson("p-a", 1, "2026-02-11T09:00:00Z"), paymentJson("p-0", 1, "2026-02-12T09:00:00Z") }));
        const QList<LayawayPayment> ordered = l.paymentsChronologiques();
        QCOMPARE(ordered[0].id, QStringLiteral("p-a"));
        QCOMPARE(ordered[1].id, QStringLiteral("p-b"));
        QCOMPARE(ordered[2].id, QStringLiteral("p-0"));
    }
};

QUARNET_GUILESS_TEST(TestLayawayRecords)

} // namespace tst_layaway_records

#include "tst_layaway_records.moc"
