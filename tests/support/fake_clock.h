#pragma once

#include "core/time/clock.h"

#include <QList>
#include <QPointer>

class FakeClockTimer;

// A clock whose time only moves when the test says so; its timers fire as time passes.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ~FakeClock() override;

    QDateTime now() const override { return m_now; }
    ClockTimer* createTimer(QObject* parent) override;

    // Moves time forward, firing every timer that falls due on the way, in order.
    void advance(qint64 ms);
    void setNow(const QDateTime& now) { m_now = now; }
    int activeTimers() const;

private:
    friend class FakeClockTimer;
    QDateTime m_now;
    QList<QPointer<FakeClockTimer>> m_timers;
};

class FakeClockTimer : public ClockTimer
{
    Q_OBJECT
public:
    FakeClockTimer(FakeClock& clock, QObject* parent) : ClockTimer(parent), m_clock(clock) { }
    void start(int intervalMs) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

private:
    friend class FakeClock;
    FakeClock& m_clock;
    QDateTime m_deadline;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
};
