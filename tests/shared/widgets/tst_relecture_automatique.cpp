/*
 * Checks a periodic reload that runs only while its screen is watched and the application is in
 * front. RelectureAutomatique takes the reload callback, a predicate telling whether the screen is
 * watched, a clock and an optional period. demarrer() starts it and arreter() ends it; the tests
 * pass application states to surEtatApplication() by hand.
 */
#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "test_registry.h"

#include <QLabel>
#include <QTest>

namespace tst_relecture_automatique {

class TestRelectureAutomatique : public QObject
{
    Q_OBJECT
private slots:
    void reloadsOnlyWhileWatchedAndOnResume()
    {
        FakeClock clock;
        ScreenHarness harness(QSize(800, 600), clock);
        QVERIFY(QTest::qWaitForWindowActive(harness.window()));
        auto* screen = new QLabel(QStringLiteral("Présence"));
        harness.show(screen);
        int reloads = 0;
        RelectureAutomatique reloader([&] { ++reloads; }, [screen] { return Navigator::estRegarde(screen); }, clock);
        reloader.demarrer();

        // The default period is 120,000 ms: one millisecond short gives nothing, the next one
        // reloads.
        clock.advance(119'999);
        QCOMPARE(reloads, 0);
        clock.advance(1);
        QCOMPARE(reloads, 1);

        // Another screen on top: no reload.
        harness.navigator()->push(new QLabel(QStringLiteral("Détail")));
        harness.settle();
        // A period that ends under another screen is dropped, not saved up: after the return the
        // count rises by one only, a period later.
        clock.advance(120'000);
        QCOMPARE(reloads, 1);
        harness.navigator()->pop();
        harness.settle();
        clock.advance(120'000);
        QCOMPARE(reloads, 2);

        // In the background: no reload; back to the front: at once.
        reloader.surEtatApplication(Qt::ApplicationHidden);
        clock.advance(240'000);
        QCOMPARE(reloads, 2);
        reloader.surEtatApplication(Qt::ApplicationActive);
        QCOMPARE(reloads, 3);

        // Resumed while another screen is on top: nothing.
        harness.navigator()->push(new QLabel(QStringLiteral("Détail")));
        harness.settle();
        reloader.surEtatApplication(Qt::ApplicationInactive);
        reloader.surEtatApplication(Qt::ApplicationActive);
        QCOMPARE(reloads, 3);

        reloader.arreter();
        harness.navigator()->pop();
        harness.settle();
        // The screen is on top again and five periods pass, so only arreter() can explain that
        // nothing reloads.
        clock.advance(600'000);
        reloader.surEtatApplication(Qt::ApplicationActive);
        QCOMPARE(reloads, 3);
    }

    void restartingKeepsASingleTimer()
    {
        FakeClock clock;
        int reloads = 0;
        RelectureAutomatique reloader([&] { ++reloads; }, [] { return true; }, clock, 1000);
        // An active state before demarrer() must not reload; it would make the final count 2.
        reloader.surEtatApplication(Qt::ApplicationActive);
        reloader.demarrer();
        reloader.demarrer();
        // Carries out pending deleteLater() calls now, so a timer replaced that way is gone before
        // timers are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.advance(1000);
        QCOMPARE(reloads, 1);
        QCOMPARE(clock.activeTimers(), 1);
    }
};

QUARNET_TEST(TestRelectureAutomatique)

} // namespace tst_relecture_automatique

#include "tst_relecture_automatique.moc"
