/*
 * Keeps one playing flag and announces its changes, each time after the flag is set, so that a
 * listener reads the new state.
 */
#include "shared/widgets/particle_burst_controller.h"

#include "core/time/clock.h"

ParticleBurstController::ParticleBurstController(int durationMs, Clock& clock, bool looping, QObject* parent)
    : QObject(parent), m_durationMs(durationMs), m_looping(looping), m_runTime(clock.createTimer(this))
{
    m_runTime->setSingleShot(true);
    connect(m_runTime, &ClockTimer::timeout, this, &ParticleBurstController::stop);
}

void ParticleBurstController::play()
{
    // Comes before the early return: a call made while playing starts the run time again without a
    // second signal.
    if (!m_looping)
        m_runTime->start(m_durationMs);
    if (m_playing)
        return;
    m_playing = true;
    emit playingChanged(true);
}

void ParticleBurstController::stop()
{
    m_runTime->stop();
    if (!m_playing)
        return;
    m_playing = false;
    emit playingChanged(false);
}

#include "moc_particle_burst_controller.cpp"
