#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

class Clock;
class ClockTimer;

// Runs a task once the user has left the application alone for a moment: no key, click, touch or wheel for
// `quietMs` of the clock since the last request. For work that holds the interface briefly wherever it runs
// (giving freed memory back to the system), so that it never lands in a gesture under way: a sale's receipt,
// a scan, typing.
class QuietMoment : public QObject
{
    Q_OBJECT
public:
    QuietMoment(Clock& clock, int quietMs, std::function<void()> task, QObject* parent = nullptr);
    ~QuietMoment() override;

    // The task runs once after the next quiet moment, however many requests came before it.
    void request();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    Clock& m_clock;
    const int m_quietMs;
    std::function<void()> m_task;
    ClockTimer* m_timer;
    QDateTime m_lastInput;
};
