#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>

class BoundedWaitState : public QObject
{
    Q_OBJECT
public:
    bool settled = false;
    bool inTime = false;
    std::exception_ptr failure;

    void settle(bool completed);

signals:
    void settledChanged();
};

// Waits for `work` at most `ms` of the clock's time. Answers true when it ended in time (rethrowing its
// failure), false on time-out; the work then goes on in the background and its end is ignored.
QCoro::Task<bool> waitAtMost(QCoro::Task<> work, int ms, Clock& clock);
