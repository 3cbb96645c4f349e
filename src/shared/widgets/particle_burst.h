#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRandomGenerator>
#include <QSizeF>
#include <QWidget>

class Clock;
class ClockTimer;
class ParticleBurstController;

// One source of paper particles, blasting them in one direction.
struct ParticleEmitter
{
    // Where it stands, as fractions of the burst's width and height: (0, 1) is the bottom-left corner.
    QPointF anchor;
    // Screen angle in radians: 0 to the right, −π/2 straight up.
    double direction = 0;
    double minBlastForce = 10;
    double maxBlastForce = 20;
    // Particles per emission.
    int numberOfParticles = 10;
    // The chance of a further emission on each frame after the first one.
    double emissionFrequency = 0.02;
    // Added to the falling speed on each frame.
    double gravity = 0.3;
    // The share of its speed a particle loses on each frame.
    double particleDrag = 0.05;
    QSizeF minimumSize { 20, 10 };
    QSizeF maximumSize { 30, 15 };
    QList<QColor> colors;
    // No emission on a frame that came late (below 30 frames a second).
    bool pauseEmissionOnLowFrameRate = true;
};

// Paints the particles of its emitters over what lies under it and never takes a click or a touch. Frames
// follow the clock: while its controller plays, every emitter blasts once, then again now and then; the
// animation stops once emission has stopped and the last particle has left.
class ParticleBurst : public QWidget
{
    Q_OBJECT
public:
    static constexpr int frameMs = 16;

    ParticleBurst(QList<ParticleEmitter> emitters, ParticleBurstController& controller, Clock& clock,
        QWidget* parent = nullptr, quint32 seed = QRandomGenerator::global()->generate());
    ~ParticleBurst() override;

    int particleCount() const { return static_cast<int>(m_particles.size()); }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Particle
    {
        QPointF position;
        QPointF velocity;
        QSizeF size;
        QColor color;
        double angle = 0;
        double spin = 0;
        double flip = 0;
        double drag = 0;
        double gravity = 0;
    };

    void onPlayingChanged(bool playing);
    void tick();
    void emitFrom(const ParticleEmitter& emitter);
    void step(Particle& particle) const;
    bool gone(const Particle& particle) const;
    double between(double low, double high);

    QList<ParticleEmitter> m_emitters;
    ParticleBurstController& m_controller;
    Clock& m_clock;
    ClockTimer* m_frames;
    QRandomGenerator m_random;
    QList<Particle> m_particles;
    QDateTime m_lastFrame;
    bool m_firstBlastDue = false;
};
