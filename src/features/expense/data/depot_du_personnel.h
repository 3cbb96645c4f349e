#pragma once

#include "core/async/passe_unique.h"
#include "core/sync/pending_operation.h"
#include "features/expense/data/lecteur_du_personnel.h"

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
    // See PasseUnique::confierLesEnvoisA.
    void confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien);

protected:
    DepotDuPersonnel(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
        SyncQueueService* queue, Clock& clock, DatabaseHelper& database);

    // The repository's own operation types, and the sending of one of them.
    virtual QStringList typesEnvoyes() const = 0;
    virtual QCoro::Task<> envoyer(PendingOperation operation) = 0;
    // After a write: sends without waiting, then the screens read again.
    void envoyerSansAttendre();
    // Before a read: waits a little for the pass in flight.
    QCoro::Task<> attendreLEnvoiEnCours();
    QCoro::Task<> avantDeLireLeServeur() override;

    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
    Clock& m_clock;

private:
    std::function<QCoro::Task<>()> tour();

    std::function<void()> m_prevenirLesEcrans;
    PasseUnique m_passe;
};
