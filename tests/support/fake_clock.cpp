/*
 * Time jumps from one timer deadline to the next instead of flowing. Timers come from createTimer,
 * belong to the parent given there and set their deadline from the clock's current time. advance
 * fires the due ones, earliest first, and runs the event loop after each.
 */
#include "fake_clock.h"

#include <QCoreApplication>

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start))
{
}

FakeClock::~FakeClock() = default;

ClockTimer* FakeClock::createTimer(QObject* parent)
{
    auto* timer = new FakeClockTimer(*this, parent);
    m_timers.append(timer);
    return timer;
}

void FakeClockTimer::start(int intervalMs)
{
    m_interval = intervalMs;
    m_deadline = m_clock.m_now.addMSecs(intervalMs);
    m_active = true;
}

int FakeClock::activeTimers() const
{
    int count = 0;
    for (const auto& timer : m_timers)
        count += (timer && timer->m_active) ? 1 : 0;
    return count;
}

void FakeClock::advance(qint64 ms)
{
    const QDateTime target = m_now.addMSecs(ms);
    for (;;) {
        m_timers.removeIf([](const QPointer<FakeClockTimer>& t) { return t.isNull(); });
        FakeClockTimer* next = nullptr;
        for (const auto& timer : std::as_const(m_timers)) {
            if (timer->m_active && timer->m_deadline <= target && (!next || timer->m_deadline < next->m_deadline))
                next = timer;
        }
        if (!next)
            break;
        m_now = next->m_deadline;
        // Updated before the signal, as a slot may restart, stop or delete the timer. With a
        // repeating 40 ms timer, advance(100) fires at 40 and 80 and ends at 100; qMax keeps a
        // zero interval from looping at one instant.
        if (next->m_singleShot)
            next->m_active = false;
        else
            next->m_deadline = m_now.addMSecs(qMax(1, next->m_interval));
        emit next->timeout();
        // Let coroutines resumed by the timeout run before the next deadline.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    m_now = target;
}

#include "moc_fake_clock.cpp"
