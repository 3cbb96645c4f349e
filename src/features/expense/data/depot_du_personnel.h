#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "features/expense/data/passe_d_envoi.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SessionStore;
class SyncQueueService;

// What the attendance and salary-advance repositories share: the API, the session, the queue (their own
// when none is given), the connectivity, the snapshots and their own sending pass.
class DepotDuPersonnel
{
public:
    virtual ~DepotDuPersonnel();
    DepotDuPersonnel(const DepotDuPersonnel&) = delete;
    DepotDuPersonnel& operator=(const DepotDuPersonnel&) = delete;

    // The sending pass, shared by every caller; the connectivity coordinator calls it too.
    QCoro::Task<> flushPending();

    static const QString moisNonGarde;

protected:
    DepotDuPersonnel(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
        SyncQueueService* queue, Clock& clock, DatabaseHelper& database);

    // One turn of sending over the repository's own operation types.
    virtual QCoro::Task<> rejouer() = 0;

    // The signed-in user's id; none when unreadable or absent.
    QCoro::Task<std::optional<QString>> utilisateurConnecte();
    QCoro::Task<bool> enLigne();
    // A state error with `message` when offline.
    QCoro::Task<> exigerLaConnexion(QString message);
    // The "month" object kept under `cle`; none when there is none or it cannot be read.
    QCoro::Task<std::optional<QJsonObject>> moisGarde(std::optional<QString> cle);
    // As moisGarde, but the state error "not kept" when there is none.
    QCoro::Task<QJsonObject> moisGardeOuEchec(std::optional<QString> cle);
    QCoro::Task<> garder(QString cle, QJsonObject mois);

    ApiClient& m_api;
    SessionStore& m_session;
    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
    Clock& m_clock;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_cache;
    PasseDEnvoi m_passe;
};
