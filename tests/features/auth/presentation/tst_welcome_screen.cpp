/*
 * Checks the welcome screen shown after sign-up: its texts, its particle burst and the button that
 * opens the shops. Time comes from the fixture's fake clock, so the animation moves forward only
 * when a test advances it and frame counts are exact. The emitter settings are checked directly on
 * the static function that builds them, without showing a screen.
 */
#include "auth_screens.h"
#include "features/auth/presentation/welcome_screen.h"
#include "shared/widgets/particle_burst.h"
#include "shared/widgets/particle_burst_controller.h"
#include "test_registry.h"

#include <QPushButton>
#include <QtMath>

namespace tst_welcome_screen {

class TestWelcomeScreen : public QObject
{
    Q_OBJECT
private slots:
    void greetsTheNewOwner()
    {
        AuthScreens f;
        f.harness.show(new WelcomeScreen(f.t.container, "Boutique Akwa", "Awa"));
        for (const char* text : { "🎉", "Bienvenue, Awa !", "Votre boutique « Boutique Akwa » vient de voir le jour.",
                 "Ventes, stock, clients, dépenses : tout est prêt, même sans connexion. À vous de jouer !",
                 "C'est parti !" })
            QVERIFY2(f.harness.shows(QString::fromUtf8(text)), text);
        QVERIFY(!f.harness.find("app-bar"));
    }

    void burstsFromBothCornersForThreeSeconds()
    {
        AuthScreens f;
        auto* screen = new WelcomeScreen(f.t.container, "Boutique Akwa", "Awa");
        f.harness.show(screen);
        QVERIFY(screen->controller()->isPlaying());
        QCOMPARE(screen->burst()->geometry(), screen->rect());
        f.t.clock.advance(ParticleBurst::frameMs);
        // After one frame each of the six emitters, three per corner, has thrown its 10 particles:
        // 60 in all.
        QCOMPARE(screen->burst()->particleCount(), 6 * 10);
        // Brackets the three-second limit: one frame plus 2900 ms is still under it, and the next
        // 100 ms go past it.
        f.t.clock.advance(2900);
        QVERIFY(screen->controller()->isPlaying());
        f.t.clock.advance(100);
        QVERIFY(!screen->controller()->isPlaying());
        // Particles already in the air outlive the emission, so a long stretch is allowed before
        // the animation itself must have stopped.
        f.t.clock.advance(30000);
        QVERIFY(!screen->burst()->isAnimating());
    }

    void emittersFanAroundTheirAim_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<double>("aim");
        // With y growing downwards, (0, 1) is the bottom left corner. An aim of -60° sends the
        // particles up and to the right, and -120° mirrors it from the other side.
        QTest::newRow("left") << QPointF(0, 1) << -M_PI / 3;
        QTest::newRow("right") << QPointF(1, 1) << -2 * M_PI / 3;
    }
    void emittersFanAroundTheirAim()
    {
        QFETCH(QPointF, corner);
        QFETCH(double, aim);
        const QList<ParticleEmitter> emitters = WelcomeScreen::emitters(corner, aim);
        QCOMPARE(emitters.size(), 3);
        // The outer emitters are 18° off the aim, so the left corner fires at -78°, -60° and -42°.
        const double fan[] = { -M_PI / 10, 0, M_PI / 10 };
        for (int i = 0; i < 3; ++i) {
            const ParticleEmitter& e = emitters.at(i);
            QCOMPARE(e.anchor, corner);
            // The comparison is relative and would be unreliable around zero; none of the six
            // angles comes near it.
            QVERIFY(qFuzzyCompare(e.direction, aim + fan[i]));
            QCOMPARE(e.minBlastForce, 10.0);
            QCOMPARE(e.maxBlastForce, 20.0);
            QCOMPARE(e.numberOfParticles, 10);
            QCOMPARE(e.emissionFrequency, 0.02);
            QCOMPARE(e.gravity, 0.3);
            QCOMPARE(e.particleDrag, 0.05);
            QCOMPARE(e.minimumSize, QSizeF(20, 10));
            QCOMPARE(e.maximumSize, QSizeF(30, 15));
            QCOMPARE(e.colors.size(), 4);
            QVERIFY(e.pauseEmissionOnLowFrameRate);
        }
    }

    void letsTheButtonThroughAndOpensTheShops()
    {
        AuthScreens f;
        QPointer<WelcomeScreen> screen = new WelcomeScreen(f.t.container, "Boutique Akwa", "Awa");
        f.harness.show(screen);
        f.t.clock.advance(ParticleBurst::frameMs);
        auto* start = f.harness.find<QPushButton>("welcomeStart");
        const QPoint centre = start->mapTo(f.harness.window(), start->rect().center());
        // The burst covers the whole screen, so it must let mouse events through for the button to
        // be found at its own centre.
        QCOMPARE(f.harness.window()->childAt(centre), start);
        // Held from before the click to tell afterwards that the burst was deleted along with its
        // screen.
        QPointer<ParticleBurst> burst = screen->burst();
        QTest::mouseClick(f.harness.window()->childAt(centre), Qt::LeftButton);
        f.harness.settle();
        QCOMPARE(f.topName(), "shop-switcher");
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QVERIFY(!screen);
        QVERIFY(!burst);
        // Time runs on after the deletion, so a frame callback still registered for the burst
        // would fire here.
        f.t.clock.advance(5000);
    }
};

QUARNET_TEST(TestWelcomeScreen)

} // namespace tst_welcome_screen

#include "tst_welcome_screen.moc"
