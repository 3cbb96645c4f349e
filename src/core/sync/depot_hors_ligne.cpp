/*
 * Gives a repository its sending pass: tour hands the queue and one operation type to tourDEnvoi,
 * with the derived class's envoyer as the sender. flushPending and envoyerSansAttendre both go
 * through m_passe, so they share its one pass at a time. objetGarde reads kept copies and takes no
 * part in sending.
 */
#include "core/sync/depot_hors_ligne.h"

#include "core/network/connectivity_service.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/tour_d_envoi.h"

DepotHorsLigne::DepotHorsLigne(QString typeDOperation, ApiClient& api, SyncQueueService& queue,
    std::function<void()> prevenirLesEcrans, Clock& clock, DatabaseHelper& database)
    : m_api(api),
      m_queue(queue),
      m_clock(clock),
      m_cache(database, clock),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_typeDOperation(std::move(typeDOperation)),
      m_prevenirLesEcrans(std::move(prevenirLesEcrans))
{
}

DepotHorsLigne::~DepotHorsLigne() = default;

QCoro::Task<> DepotHorsLigne::flushPending()
{
    return m_passe.lancer([this] { return tour(); });
}

void DepotHorsLigne::envoyerSansAttendre()
{
    // The caller does not wait for this pass, so m_prevenirLesEcrans goes along with it;
    // flushPending passes no such callback.
    m_passe.lancerSansAttendre([this] { return tour(); }, m_prevenirLesEcrans);
}

QCoro::Task<> DepotHorsLigne::tour()
{
    return tourDEnvoi(*m_connectivity, m_queue, { m_typeDOperation },
        [this](PendingOperation operation) { return envoyer(std::move(operation)); });
}

QCoro::Task<std::optional<QJsonObject>> DepotHorsLigne::objetGarde(QString cle, QString membre)
{
    auto reading = m_cache.membreGarde(cle, membre, QJsonValue::Object);
    const std::optional<QJsonValue> kept = co_await std::move(reading);
    if (!kept)
        co_return std::nullopt;
    co_return kept->toObject();
}
