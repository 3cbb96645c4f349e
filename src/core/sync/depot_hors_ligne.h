#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/async/passe_unique.h"
#include "core/sync/pending_operation.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SyncQueueService;

// A repository that records offline-first: its copy of what the server said, its writes queued under one
// operation type and sent one pass at a time, after which the screens read the device again.
class DepotHorsLigne
{
public:
    virtual ~DepotHorsLigne();
    DepotHorsLigne(const DepotHorsLigne&) = delete;
    DepotHorsLigne& operator=(const DepotHorsLigne&) = delete;

    // Sends the queued operations; a call during a pass gets that pass.
    QCoro::Task<> flushPending();

protected:
    // `prevenirLesEcrans` runs after every send started by a write.
    DepotHorsLigne(QString typeDOperation, ApiClient& api, SyncQueueService& queue,
        std::function<void()> prevenirLesEcrans, Clock& clock, DatabaseHelper& database);

    // Sends one queued operation of the type.
    virtual QCoro::Task<> envoyer(PendingOperation operation) = 0;
    // After a write: a pass started without waiting (what was queued already shows).
    void envoyerSansAttendre();
    // The object kept as `membre` of the copy under `cle`; none when nothing is kept.
    QCoro::Task<std::optional<QJsonObject>> objetGarde(QString cle, QString membre);

    ApiClient& m_api;
    SyncQueueService& m_queue;
    Clock& m_clock;
    EntitySnapshotCache m_cache;
    std::unique_ptr<ConnectivityService> m_connectivity;
    PasseUnique m_passe;

private:
    QCoro::Task<> tour();

    QString m_typeDOperation;
    std::function<void()> m_prevenirLesEcrans;
};
