#pragma once

#include <QObject>

class Clock;
class ClockTimer;

// Starts and stops the emission of a particle burst; unless looping, emission stops by itself after its
// run time. Particles already in the air finish their fall.
class ParticleBurstController : public QObject
{
    Q_OBJECT
public:
    ParticleBurstController(int durationMs, Clock& clock, bool looping = false, QObject* parent = nullptr);

    void play();
    void stop();
    bool isPlaying() const { return m_playing; }
    int durationMs() const { return m_durationMs; }

signals:
    void playingChanged(bool playing);

private:
    int m_durationMs;
    bool m_looping;
    bool m_playing = false;
    ClockTimer* m_runTime;
};
