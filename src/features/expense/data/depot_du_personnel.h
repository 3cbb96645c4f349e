#pragma once

#include "features/expense/data/lecteur_du_personnel.h"
#include "features/expense/data/passe_d_envoi.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>

class SyncQueueService;

// What the attendance and salary-advance repositories share beyond reading: the queue (their own when none
// is given) and their own sending pass.
class DepotDuPersonnel : public LecteurDuPersonnel
{
public:
    ~DepotDuPersonnel() override;

    // The sending pass, shared by every caller; the connectivity coordinator calls it too.
    QCoro::Task<> flushPending();
    // See PasseDEnvoi::confierLesEnvoisA.
    void confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien);

protected:
    DepotDuPersonnel(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
        SyncQueueService* queue, Clock& clock, DatabaseHelper& database);

    // One turn of sending over the repository's own operation types.
    virtual QCoro::Task<> rejouer() = 0;

    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
    Clock& m_clock;
    PasseDEnvoi m_passe;
};
