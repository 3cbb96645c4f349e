/*
 * Drives a ParticleBurst through its controller on a hand-moved clock, so frames, run time and
 * emission are checked without waiting. Fixture gives one clock to both the controller and the
 * burst; a test calls play(), advances the clock, then reads particleCount(), isAnimating() or the
 * number of active timers. The controller's run time bounds the emission, while the burst goes on
 * animating until its last particle is gone.
 */
#include "core/time/clock.h"
#include "fake_clock.h"
#include "shared/widgets/particle_burst.h"
#include "shared/widgets/particle_burst_controller.h"
#include "test_registry.h"

#include <QPushButton>
#include <QTest>
#include <QtMath>

namespace tst_particle_burst {

namespace {

// With a frequency of 0 the emitter blasts its 10 particles once; the tests about continued
// emission pass 1.0.
ParticleEmitter emitter(double frequency)
{
    ParticleEmitter e;
    e.anchor = QPointF(0, 1);
    e.direction = -M_PI / 3;
    e.numberOfParticles = 10;
    e.emissionFrequency = frequency;
    e.colors = { Qt::green, Qt::blue };
    return e;
}

struct Fixture
{
    // Members are built in declaration order, so the clock, controller and window exist before the
    // burst that receives them. Destruction runs backwards: the window goes before the controller
    // and the clock.
    explicit Fixture(QList<ParticleEmitter> emitters, bool looping = false)
        : controller(3000, clock, looping), burst(new ParticleBurst(emitters, controller, clock, &window, 7))
    {
        window.resize(800, 600);
        burst->setGeometry(window.rect());
        window.show();
    }
    FakeClock clock;
    ParticleBurstController controller;
    QWidget window;
    ParticleBurst* burst;
};

} // namespace

class TestParticleBurst : public QObject
{
    Q_OBJECT
private slots:
    void everyEmitterBlastsOnceWhenStarted()
    {
        Fixture f({ emitter(0), emitter(0), emitter(0) });
        QVERIFY(!f.burst->isAnimating());
        f.controller.play();
        QVERIFY(f.burst->isAnimating());
        // Starting adds no particle by itself. They come with the first frame: 3 emitters of 10
        // make 30.
        QCOMPARE(f.burst->particleCount(), 0);
        f.clock.advance(ParticleBurst::frameMs);
        QCOMPARE(f.burst->particleCount(), 30);
        f.clock.advance(ParticleBurst::frameMs * 10);
        QCOMPARE(f.burst->particleCount(), 30);
    }

    void emissionStopsAfterTheRunTimeAndTheAnimationAfterTheLastParticle()
    {
        Fixture f({ emitter(1.0) });
        f.controller.play();
        f.clock.advance(1000);
        QVERIFY(f.controller.isPlaying());
        const int during = f.burst->particleCount();
        // More than the 10 of a single blast, so emission has carried on.
        QVERIFY(during > 10);
        // 1000 + 2000 ms reaches the 3000 ms run time given by the fixture.
        f.clock.advance(2000);
        QVERIFY(!f.controller.isPlaying());
        // No new paper once stopped: the count only falls from here.
        int previous = f.burst->particleCount();
        for (int i = 0; i < 100; ++i) {
            f.clock.advance(ParticleBurst::frameMs);
            QVERIFY(f.burst->particleCount() <= previous);
            previous = f.burst->particleCount();
        }
        f.clock.advance(20000);
        QCOMPARE(f.burst->particleCount(), 0);
        QVERIFY(!f.burst->isAnimating());
        QCOMPARE(f.clock.activeTimers(), 0);
    }

    void lateFramesEmitNothing()
    {
        Fixture f({ emitter(1.0) });
        f.controller.play();
        f.clock.advance(ParticleBurst::frameMs);
        const int first = f.burst->particleCount();
        QCOMPARE(first, 10);
        // The frame timer fires 200 ms late, as on a busy device.
        f.clock.setNow(f.clock.now().addMSecs(200));
        // The clock was only set, so the test fires the burst's timer itself: one frame then sees
        // the whole gap.
        auto* frames = f.burst->findChild<ClockTimer*>();
        QVERIFY(frames);
        emit frames->timeout();
        // Not an equality, because a late frame may still drop particles that have expired.
        QVERIFY(f.burst->particleCount() <= first);
        // On time again: emission goes on.
        f.clock.advance(ParticleBurst::frameMs * 3);
        QVERIFY(f.burst->particleCount() > first);
    }

    void stoppingByHandStopsEmission()
    {
        Fixture f({ emitter(1.0) }, /*looping=*/true);
        f.controller.play();
        // Well past the 3000 ms run time, so only looping explains that the controller still
        // plays.
        f.clock.advance(5000);
        QVERIFY(f.controller.isPlaying());
        f.controller.stop();
        const int count = f.burst->particleCount();
        f.clock.advance(ParticleBurst::frameMs);
        QVERIFY(f.burst->particleCount() <= count);
    }

    void clicksGoThroughToWhatLiesUnder()
    {
        Fixture f({ emitter(0) });
        auto* button = new QPushButton("C'est parti !", &f.window);
        button->setGeometry(300, 500, 200, 50);
        button->show();
        f.burst->raise();
        int clicked = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicked; });
        f.controller.play();
        f.clock.advance(ParticleBurst::frameMs);
        // The point is the centre of the button (300 + 100, 500 + 25). The burst is raised above
        // it, yet childAt() has to pass over the burst for the click to land.
        QCOMPARE(f.window.childAt(QPoint(400, 525)), button);
        QTest::mouseClick(f.window.childAt(QPoint(400, 525)), Qt::LeftButton);
        QCOMPARE(clicked, 1);
    }

    void goneWithItsScreen()
    {
        FakeClock clock;
        auto* window = new QWidget;
        auto* controller = new ParticleBurstController(3000, clock, false, window);
        new ParticleBurst({ emitter(1.0) }, *controller, clock, window, 1);
        controller->play();
        clock.advance(100);
        delete window;
        // The clock outlives the window here, so a timer left behind would still be counted, and
        // would fire in the advance below.
        QCOMPARE(clock.activeTimers(), 0);
        clock.advance(5000);
    }
};

QUARNET_TEST(TestParticleBurst)

} // namespace tst_particle_burst

#include "tst_particle_burst.moc"
