/*
 * The connection is asked for first, so an offline turn ends without touching the queue; otherwise
 * the turn lasts until the flush ends.
 */
#include "core/sync/tour_d_envoi.h"

#include "core/network/connectivity_service.h"

QCoro::Task<> tourDEnvoi(
    ConnectivityService& connectivity, SyncQueueService& queue, QStringList types, SyncQueueService::Sender sender)
{
    auto asking = connectivity.hasConnection();
    if (!co_await std::move(asking))
        co_return;
    auto flushing = queue.flushPending(types, std::move(sender));
    co_await std::move(flushing);
}
