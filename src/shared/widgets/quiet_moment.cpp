/*
 * Delays a task with a single-shot timer and an application-wide event filter. A request starts
 * the timer, input seen while it runs is stamped in m_lastInput, and check then either runs the
 * task or waits again.
 */
#include "shared/widgets/quiet_moment.h"

#include "core/time/clock.h"

#include <QCoreApplication>
#include <QEvent>

QuietMoment::QuietMoment(Clock& clock, int quietMs, std::function<void()> task, QObject* parent)
    : QObject(parent), m_clock(clock), m_quietMs(quietMs), m_task(std::move(task)), m_timer(clock.createTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &QuietMoment::check);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QuietMoment::~QuietMoment()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void QuietMoment::request()
{
    m_timer->start(m_quietMs);
}

bool QuietMoment::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::Wheel:
        // Only noted: the check looks at it when its timer fires, so that typing costs no timer restarts.
        if (m_timer->isActive())
            m_lastInput = m_clock.now();
        break;
    default:
        break;
    }
    // False lets the event go on to its receiver.
    return false;
}

void QuietMoment::check()
{
    // Without any input noted, the wait counts as complete. With a quiet time of 2000 ms and a key
    // pressed 500 ms ago, the timer starts again for 1500 ms.
    const qint64 since = m_lastInput.isValid() ? m_lastInput.msecsTo(m_clock.now()) : m_quietMs;
    if (since < m_quietMs) {
        m_timer->start(int(m_quietMs - since));
        return;
    }
    m_lastInput = QDateTime();
    m_task();
}
