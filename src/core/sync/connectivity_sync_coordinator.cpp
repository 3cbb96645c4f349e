/*
 * Sends queued operations on two triggers, the connectivity signal and a repeating timer, which
 * both lead to flushAll and its single PasseUnique. The timer path first checks that the network
 * is there and that something is due; the signal path flushes only after an offline spell. Both
 * then raise the sync tick. Neither trigger works until start has run, and m_disposed is looked at
 * again after a wait because dispose may have been called meanwhile.
 */
#include "core/sync/connectivity_sync_coordinator.h"

#include "core/local_db/database_error.h"
#include "core/network/connectivity_service.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "core/time/clock.h"

#include <QDebug>
#include <vector>

ConnectivitySyncCoordinator::ConnectivitySyncCoordinator(
    ProviderContainer& container, ConnectivityService* connectivity, Clock& clock, QObject* parent)
    : QObject(parent), m_container(container), m_connectivity(connectivity), m_clock(clock)
{
    m_connectivity->setParent(this);
}

ConnectivitySyncCoordinator::~ConnectivitySyncCoordinator()
{
    dispose();
}

void ConnectivitySyncCoordinator::start()
{
    // Dropping the old connection and timer first lets start be called again without handling a
    // signal or tick twice.
    disconnect(m_subscription);
    m_subscription = connect(m_connectivity, &ConnectivityService::connectivityChanged, this,
        [this](bool online) { onConnectivityChanged(online); });
    delete m_timer;
    m_timer = m_clock.createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, [this] { periodicSync(); });
    m_timer->start(periodMs);
}

void ConnectivitySyncCoordinator::dispose()
{
    m_disposed = true;
    disconnect(m_subscription);
    delete m_timer;
    // flushPass tests this pointer before restarting the timer, so it must be null once the timer
    // is deleted.
    m_timer = nullptr;
}

QCoro::Task<> ConnectivitySyncCoordinator::onConnectivityChanged(bool online)
{
    if (!online) {
        m_wasOffline = true;
        co_return;
    }
    // m_wasOffline starts out true, so the first online signal flushes too. Further online signals
    // with no offline one in between only raise the tick.
    if (m_wasOffline) {
        // Cleared before the wait, so that an offline signal arriving during the flush is
        // remembered and not overwritten.
        m_wasOffline = false;
        co_await flushAll();
    }
    if (!m_disposed)
        bumpSyncTick();
}

QCoro::Task<> ConnectivitySyncCoordinator::periodicSync()
{
    std::exception_ptr failure;
    try {
        co_await runPeriodicSync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("ConnectivitySyncCoordinator : tick périodique ignoré (")
                + texteDeJournal(failure) + QLatin1Char(')');
}

QCoro::Task<> ConnectivitySyncCoordinator::runPeriodicSync()
{
    if (m_disposed)
        co_return;
    const bool online = co_await m_connectivity->hasConnection();
    if (!online || m_disposed)
        co_return;
    SyncQueueService& queue = m_container.read(syncQueueServiceProvider);
    const bool due = co_await queue.anyDueForRetry();
    if (m_disposed || !due)
        co_return;
    co_await flushAll();
    if (!m_disposed)
        bumpSyncTick();
}

QCoro::Task<> ConnectivitySyncCoordinator::flushAll()
{
    std::function<QCoro::Task<>()> tour = [this] { return flushPass(); };
    auto passe = m_passe.lancer(tour, PasseUnique::IfRunning::Drop); // a call during a pass is dropped, not queued
    co_await std::move(passe);
}

QCoro::Task<> ConnectivitySyncCoordinator::flushPass()
{
    // The order matters: creations end before the side steps begin, and reconciliation starts once
    // all of those are done.
    auto creations = m_container.read(syncStepsProvider).runCreations(QStringLiteral("ConnectivitySyncCoordinator"));
    co_await std::move(creations);
    // A QCoro task starts running as soon as it is called, so the first loop launches the side
    // steps and the second only waits for them: waits of 2, 5 and 3 seconds can overlap and take
    // about 5, not 10.
    std::vector<QCoro::Task<>> side;
    for (const QString& label : SyncSteps::parallelLabels())
        side.push_back(guardedFlush(label));
    for (auto& step : side)
        co_await std::move(step);
    co_await guardedFlush(SyncSteps::reconciliationLabel());
    // The next tick comes a whole period after the pass: an operation that failed during it, stamped a moment
    // after the tick that started it, has waited out its 30 seconds by then, rather than until the tick after.
    if (m_timer)
        m_timer->start(periodMs);
}

QCoro::Task<> ConnectivitySyncCoordinator::guardedFlush(QString label)
{
    return m_container.read(syncStepsProvider).run(std::move(label), QStringLiteral("ConnectivitySyncCoordinator"));
}

void ConnectivitySyncCoordinator::bumpSyncTick()
{
    prevenirLesEcrans(m_container);
}

const Provider<ConnectivitySyncCoordinator> connectivitySyncCoordinatorProvider(
    "connectivitySyncCoordinatorProvider", [](ProviderContainer& c) {
        auto coordinator = std::make_unique<ConnectivitySyncCoordinator>(c, new ConnectivityService(), clockOf(c));
        coordinator->start();
        return coordinator;
    });

#include "moc_connectivity_sync_coordinator.cpp"
