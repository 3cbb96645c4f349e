/*
 * Backs the clock interface with Qt: the time comes from QDateTime, and timers wrap a QTimer and
 * forward its timeout. sleep() is built on createTimer() alone, so a clock that supplies its own
 * timers governs it too.
 */
#include "core/time/clock.h"

#include <QCoroSignal>
#include <QTimer>

namespace {

class SystemTimer : public ClockTimer
{
public:
    explicit SystemTimer(QObject* parent) : ClockTimer(parent)
    {
        // Qt's default coarse timer may be about 5% off, 50 ms on a one-second wait.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }

private:
    QTimer m_timer;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    ClockTimer* createTimer(QObject* parent) override { return new SystemTimer(parent); }
};

} // namespace

QCoro::Task<> Clock::sleep(int ms)
{
    // Lives in the coroutine's frame, so the timer goes with it.
    QObject owner;
    ClockTimer* timer = createTimer(&owner);
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer, &ClockTimer::timeout);
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

#include "moc_clock.cpp"
