#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

class FakeClock;

// Waits for benchmarks: the event loop turns until the condition holds and wakes at the next event, never
// sleeping in slices (QTest::qWaitFor sleeps 10 ms at a time, which would be counted).
template <typename Condition> bool runUntil(Condition condition, int ceilingMs = 180'000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The same for a figure of processor time: an event loop that sleeps between events (the condition checked every
// 10 ms), so that the time spent meanwhile is the work's, not the wait's (runUntil turns without sleeping).
template <typename Condition> bool waitAsleep(Condition condition, int ceilingMs = 180'000)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || waited.elapsed() > ceilingMs)
            loop.quit();
    });
    check.start(10);
    if (!condition())
        loop.exec();
    return condition();
}

// The event loop turned for `ms`: what work a change left behind runs meanwhile.
inline void runFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// What the screen shows after an input, drawn: posted events (layouts) handled, then the window painted now.
inline void drawNow(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

// One key typed into `target` as the keyboard gives it (accented letters included). The time between keys is
// the caller's to move, outside what it times: a scanner's keys come together, a person's apart.
void typeKey(QWidget* target, QChar key);

// The sample below which `share` (0.95) of the samples lie.
inline double percentile(QList<double> samples, double share)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0 : samples.at(qsizetype(double(samples.size() - 1) * share));
}
