#pragma once

#include "core/sync/sync_queue_service.h"

#include <QCoroTask>
#include <QStringList>

class ConnectivityService;

// One turn of a repository's sending pass (see PasseUnique): nothing while offline, else the queued
// operations of `types`, each handed to `sender` in the queue's order.
QCoro::Task<> tourDEnvoi(
    ConnectivityService& connectivity, SyncQueueService& queue, QStringList types, SyncQueueService::Sender sender);
