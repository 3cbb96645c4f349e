/*
 * Animates and paints paper particles on a timer taken from the clock. A start from the controller
 * launches the timer; each tick then moves the living particles, drops those that have left, lets
 * the emitters add new ones and asks for a repaint. A stop from the controller only ends emission:
 * the timer runs on until the particle list is empty.
 */
#include "shared/widgets/particle_burst.h"

#include "core/time/clock.h"
#include "shared/widgets/particle_burst_controller.h"

#include <QPainter>
#include <QtMath>

ParticleBurst::ParticleBurst(
    QList<ParticleEmitter> emitters, ParticleBurstController& controller, Clock& clock, QWidget* parent, quint32 seed)
    : QWidget(parent),
      m_emitters(std::move(emitters)),
      m_controller(controller),
      m_clock(clock),
      m_frames(clock.createTimer(this)),
      m_random(seed)
{
    setObjectName(QStringLiteral("particle-burst"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(m_frames, &ClockTimer::timeout, this, &ParticleBurst::tick);
    connect(&m_controller, &ParticleBurstController::playingChanged, this, &ParticleBurst::onPlayingChanged);
    // A controller that is already playing sent its signal before the connection above, so the
    // start is run by hand.
    if (m_controller.isPlaying())
        onPlayingChanged(true);
}

ParticleBurst::~ParticleBurst() = default;

bool ParticleBurst::isAnimating() const
{
    return m_frames->isActive();
}

void ParticleBurst::onPlayingChanged(bool playing)
{
    // A stop needs nothing here: tick reads the controller's state itself and lets the particles
    // in the air finish.
    if (!playing || m_frames->isActive())
        return;
    m_firstBlastDue = true;
    m_lastFrame = m_clock.now();
    m_frames->start(frameMs);
}

void ParticleBurst::tick()
{
    const QDateTime now = m_clock.now();
    // Counts at least one frame, even when the timer fires early or the clock is set back.
    const qint64 elapsed = qMax<qint64>(frameMs, m_lastFrame.msecsTo(now));
    m_lastFrame = now;
    const bool late = elapsed > 2 * frameMs;
    // Motion keeps pace with time even when frames come late, up to four frames at once.
    const int frames = static_cast<int>(qBound(qint64(1), (elapsed + frameMs / 2) / frameMs, qint64(4)));
    // With 16 ms frames, 40 ms elapsed gives (40 + 8) / 16 = 3 steps; 200 ms would give 13 and is
    // held to 4, so a long stall does not make the particles leap.
    for (int i = 0; i < frames; ++i) {
        for (Particle& particle : m_particles)
            step(particle);
    }
    m_particles.removeIf([this](const Particle& particle) { return gone(particle); });

    if (m_controller.isPlaying()) {
        for (const ParticleEmitter& emitter : std::as_const(m_emitters)) {
            if (m_firstBlastDue) {
                // The first blast skips both the late-frame check and the random draw, so it
                // happens for every emitter.
                emitFrom(emitter);
                continue;
            }
            if (late && emitter.pauseEmissionOnLowFrameRate)
                continue;
            // There is one draw per tick, however many steps were made above. At 0.02 and 16 ms a
            // frame, that is about 1.25 emissions a second.
            if (m_random.generateDouble() < emitter.emissionFrequency)
                emitFrom(emitter);
        }
        // Cleared after the loop, not inside it, or only the first emitter would get its blast.
        m_firstBlastDue = false;
    } else if (m_particles.isEmpty()) {
        m_frames->stop();
    }
    update();
}

double ParticleBurst::between(double low, double high)
{
    return low + (high - low) * m_random.generateDouble();
}

void ParticleBurst::emitFrom(const ParticleEmitter& emitter)
{
    // The anchor is scaled at each emission, so a resized widget emits from its new edges: in 800
    // by 600, (0, 1) gives (0, 600).
    const QPointF origin(emitter.anchor.x() * width(), emitter.anchor.y() * height());
    for (int i = 0; i < emitter.numberOfParticles; ++i) {
        Particle particle;
        particle.position = origin;
        const double force = between(emitter.minBlastForce, emitter.maxBlastForce);
        // Screen y grows downward, so a direction of −π/2 with a force of 10 gives a velocity of
        // about (0, −10) pixels a step.
        particle.velocity = QPointF(qCos(emitter.direction), qSin(emitter.direction)) * force;
        particle.size = QSizeF(between(emitter.minimumSize.width(), emitter.maximumSize.width()),
            between(emitter.minimumSize.height(), emitter.maximumSize.height()));
        particle.color = emitter.colors.isEmpty()
            ? QColor(Qt::gray)
            : emitter.colors.at(static_cast<int>(m_random.bounded(static_cast<quint32>(emitter.colors.size()))));
        particle.angle = between(0, 2 * M_PI);
        particle.spin = between(-0.2, 0.2);
        particle.flip = between(0, 2 * M_PI);
        particle.drag = emitter.particleDrag;
        particle.gravity = emitter.gravity;
        m_particles.append(particle);
    }
}

void ParticleBurst::step(Particle& particle) const
{
    particle.velocity.ry() += particle.gravity;
    particle.velocity *= 1.0 - particle.drag;
    particle.position += particle.velocity;
    particle.angle += particle.spin;
    particle.flip += 0.15;
}

// A particle above the top edge is kept, since it may fall back into view, and so is one still
// rising from below the bottom. For a width of 20 the margin is 40: it goes once it falls more
// than 40 below the bottom, or passes 400 beyond either side.
bool ParticleBurst::gone(const Particle& particle) const
{
    const double margin = particle.size.width() * 2;
    const bool falling = particle.velocity.y() > 0;
    return (falling && particle.position.y() > height() + margin) || particle.position.x() < -margin * 10
        || particle.position.x() > width() + margin * 10;
}

void ParticleBurst::paintEvent(QPaintEvent*)
{
    if (m_particles.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Particle& particle : std::as_const(m_particles)) {
        painter.save();
        painter.translate(particle.position);
        painter.rotate(qRadiansToDegrees(particle.angle));
        // The paper turns over as it falls: its width follows the flip.
        const double w = particle.size.width() * qAbs(qCos(particle.flip));
        const double h = particle.size.height();
        painter.setBrush(particle.color);
        painter.drawRect(QRectF(-w / 2, -h / 2, w, h));
        painter.restore();
    }
}

#include "moc_particle_burst.cpp"
