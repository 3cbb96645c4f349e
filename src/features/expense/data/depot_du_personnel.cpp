/*
 * Runs the sending pass shared by the staff repositories that queue their writes. Explicit flushes
 * and sends after a write both go through m_passe with the function built by tour, and reads wait
 * on that same m_passe.
 */
#include "features/expense/data/depot_du_personnel.h"

#include "core/sync/sync_queue_service.h"
#include "core/sync/tour_d_envoi.h"

// m_ownQueue must stay declared before m_queue, which binds to it when no queue is given.
DepotDuPersonnel::DepotDuPersonnel(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
    SyncQueueService* queue, Clock& clock, DatabaseHelper& database)
    : LecteurDuPersonnel(api, session, clock, database),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>(database, clock, &session)),
      m_queue(queue ? *queue : *m_ownQueue),
      m_clock(clock),
      m_prevenirLesEcrans(std::move(prevenirLesEcrans))
{
}

DepotDuPersonnel::~DepotDuPersonnel() = default;

QCoro::Task<> DepotDuPersonnel::flushPending()
{
    return m_passe.lancer(tour());
}

std::function<QCoro::Task<>()> DepotDuPersonnel::tour()
{
    // typesEnvoyes and envoyer are called when the pass runs; the captured this must still be
    // alive then.
    return [this] {
        return tourDEnvoi(*m_connectivity, m_queue, typesEnvoyes(),
            [this](PendingOperation operation) { return envoyer(std::move(operation)); });
    };
}

void DepotDuPersonnel::envoyerSansAttendre()
{
    m_passe.lancerSansAttendre(tour(), m_prevenirLesEcrans);
}

QCoro::Task<> DepotDuPersonnel::attendreLEnvoiEnCours()
{
    return m_passe.attendreLaFin(m_clock);
}

QCoro::Task<> DepotDuPersonnel::avantDeLireLeServeur()
{
    return attendreLEnvoiEnCours();
}

void DepotDuPersonnel::confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien)
{
    m_passe.confierLesEnvoisA(std::move(gardien));
}
