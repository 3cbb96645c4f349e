#include "fake_clock.h"
#include "shared/widgets/quiet_moment.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QTest>

// Freed memory goes back to the system at a quiet moment: never while the user types or scans.
namespace tst_quiet_moment {

class TestQuietMoment : public QObject
{
    Q_OBJECT

private slots:
    void theTaskWaitsForTheUserToLeaveTheWindowAlone()
    {
        FakeClock clock;
        int runs = 0;
        QuietMoment moment(clock, 1000, [&runs] { ++runs; });
        QLineEdit field;
        field.show();

        moment.request();
        clock.advance(600);
        QTest::keyClick(&field, 'a'); // a scan's key: the moment starts again from it
        clock.advance(600);
        QCOMPARE(runs, 0);
        moment.request(); // another screen closed meanwhile: still one run
        clock.advance(999);
        QCOMPARE(runs, 0);
        clock.advance(1);
        QCOMPARE(runs, 1);
        clock.advance(5000);
        QCOMPARE(runs, 1);

        // Keys typed while nothing is asked for cost nothing and delay nothing later.
        QTest::keyClicks(&field, "bcd");
        moment.request();
        clock.advance(1000);
        QCOMPARE(runs, 2);
    }
};

QUARNET_TEST(TestQuietMoment)

} // namespace tst_quiet_moment

#include "tst_quiet_moment.moc"
