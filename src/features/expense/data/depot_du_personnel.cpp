#include "features/expense/data/depot_du_personnel.h"

#include "core/sync/sync_queue_service.h"

DepotDuPersonnel::DepotDuPersonnel(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
    SyncQueueService* queue, Clock& clock, DatabaseHelper& database)
    : LecteurDuPersonnel(api, session, clock, database),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>(database, clock, &session)),
      m_queue(queue ? *queue : *m_ownQueue),
      m_clock(clock),
      m_passe([this] { return rejouer(); }, std::move(prevenirLesEcrans), clock)
{
}

DepotDuPersonnel::~DepotDuPersonnel() = default;

QCoro::Task<> DepotDuPersonnel::flushPending()
{
    return m_passe.flushPending();
}

void DepotDuPersonnel::confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien)
{
    m_passe.confierLesEnvoisA(std::move(gardien));
}
