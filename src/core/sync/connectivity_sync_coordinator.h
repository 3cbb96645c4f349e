#pragma once

#include "core/async/passe_unique.h"
#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QObject>

class Clock;
class ClockTimer;
class ConnectivityService;

// Sends the operations queued offline without the user doing anything: one pass over every repository's
// queue when the network returns, and on a 30-second tick while something is due (counted again from the end of
// each pass); after a pass it raises syncTickProvider so that screens reload.
class ConnectivitySyncCoordinator : public QObject
{
    Q_OBJECT
public:
    static constexpr int periodMs = 30'000;

    ConnectivitySyncCoordinator(
        ProviderContainer& container, ConnectivityService* connectivity, Clock& clock, QObject* parent = nullptr);
    ~ConnectivitySyncCoordinator() override;

    void start();
    void dispose();
    // One periodic pass attempt; never fails. The pending-operations screen calls it on a retry.
    QCoro::Task<> periodicSync();
    bool isRunning() const { return m_passe.enCours(); }

private:
    QCoro::Task<> onConnectivityChanged(bool online);
    QCoro::Task<> runPeriodicSync();
    QCoro::Task<> flushAll();
    QCoro::Task<> flushPass();
    QCoro::Task<> guardedFlush(QString label);
    void bumpSyncTick();

    ProviderContainer& m_container;
    ConnectivityService* m_connectivity;
    Clock& m_clock;
    ClockTimer* m_timer = nullptr;
    QMetaObject::Connection m_subscription;
    PasseUnique m_passe;
    bool m_disposed = false;
    bool m_wasOffline = true;
};

// Created and started on first read; the root view keeps it for the life of the application.
extern const Provider<ConnectivitySyncCoordinator> connectivitySyncCoordinatorProvider;
