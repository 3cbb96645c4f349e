#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

// A timer made by a Clock: fires `timeout` after the interval, once or repeatedly.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

signals:
    void timeout();
};

// Every piece of code that reads the time or waits goes through a Clock, so tests can move time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // A new timer owned by `parent`.
    virtual ClockTimer* createTimer(QObject* parent) = 0;

    // Completes after `ms` milliseconds of this clock's time.
    QCoro::Task<> sleep(int ms);

    // The real clock of the process.
    static Clock& system();
};
