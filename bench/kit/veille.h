#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest time the interface thread went without turning its event loop while it was watched: a timer
// every millisecond on that thread, and the largest gap between its ticks.
class Veille
{
public:
    Veille()
    {
        m_tic.setTimerType(Qt::PreciseTimer);
        m_tic.setInterval(1);
        QObject::connect(&m_tic, &QTimer::timeout, [this] {
            m_plusLongMs = std::max(m_plusLongMs, double(m_depuis.nsecsElapsed()) / 1e6);
            m_depuis.start();
        });
        m_depuis.start();
        m_tic.start();
    }
    double plusLongMs() const { return std::max(m_plusLongMs, double(m_depuis.nsecsElapsed()) / 1e6); }

private:
    QTimer m_tic;
    QElapsedTimer m_depuis;
    double m_plusLongMs = 0;
};
