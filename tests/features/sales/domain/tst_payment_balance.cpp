/*
 * Checks that a payment is weighed with a small tolerance, so that binary noise in a sum neither
 * blocks a sale nor asks for change. Each row goes through both paysExactly, which takes the two
 * amounts, and cashBalanceOf, which takes their difference, and the two must agree.
 */
#include "features/sales/domain/payment_balance.h"
#include "test_registry.h"

#include <QTest>

namespace tst_payment_balance {

class TestPaymentBalance : public QObject
{
    Q_OBJECT

private slots:
    void weighsAPaymentToTheCentime_data()
    {
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<int>("cash");
        QTest::newRow("paid exactly") << 15000.0 << 15000.0 << true << int(CashBalance::exact);
        // Half a centime still counts as exact and two centimes do not, in either direction; no
        // row fixes what happens at one centime.
        QTest::newRow("half a centime over") << 10.005 << 10.0 << true << int(CashBalance::exact);
        QTest::newRow("two centimes over: change") << 10.02 << 10.0 << false << int(CashBalance::changeToGive);
        QTest::newRow("a franc short") << 14999.0 << 15000.0 << false << int(CashBalance::missing);
        // In binary, 0.1 + 0.2 gives slightly more than 0.3, so a plain equality would fail here.
        QTest::newRow("0.1 + 0.2 against 0.3") << 0.1 + 0.2 << 0.3 << true << int(CashBalance::exact);
        QTest::newRow("more than a centime short") << 9.98 << 10.0 << false << int(CashBalance::missing);
    }
    void weighsAPaymentToTheCentime()
    {
        QFETCH(double, entered);
        QFETCH(double, total);
        QFETCH(bool, exact);
        QFETCH(int, cash);
        QCOMPARE(paysExactly(entered, total), exact);
        QCOMPARE(int(cashBalanceOf(entered - total)), cash);
    }
};

QUARNET_GUILESS_TEST(TestPaymentBalance)

} // namespace tst_payment_balance

#include "tst_payment_balance.moc"
