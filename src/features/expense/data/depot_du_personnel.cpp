#include "features/expense/data/depot_du_personnel.h"

#include "core/errors/app_errors.h"
#include "core/network/connectivity_service.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"

const QString DepotDuPersonnel::moisNonGarde
    = QStringLiteral("Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");

DepotDuPersonnel::DepotDuPersonnel(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
    SyncQueueService* queue, Clock& clock, DatabaseHelper& database)
    : m_api(api),
      m_session(session),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>(database, clock, &session)),
      m_queue(queue ? *queue : *m_ownQueue),
      m_clock(clock),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_cache(database, clock),
      m_passe([this] { return rejouer(); }, std::move(prevenirLesEcrans), clock)
{
}

DepotDuPersonnel::~DepotDuPersonnel() = default;

QCoro::Task<> DepotDuPersonnel::flushPending()
{
    return m_passe.flushPending();
}

QCoro::Task<std::optional<QString>> DepotDuPersonnel::utilisateurConnecte()
{
    std::optional<QString> userId;
    try {
        userId = co_await m_session.userId();
    } catch (...) {
        userId.reset();
    }
    if (userId && userId->isEmpty())
        userId.reset();
    co_return userId;
}

QCoro::Task<bool> DepotDuPersonnel::enLigne()
{
    const bool connecte = co_await m_connectivity->hasConnection();
    co_return connecte;
}

QCoro::Task<> DepotDuPersonnel::exigerLaConnexion(QString message)
{
    const bool connecte = co_await enLigne();
    if (!connecte)
        throw StateError(message);
}

QCoro::Task<std::optional<QJsonObject>> DepotDuPersonnel::moisGarde(std::optional<QString> cle)
{
    if (!cle)
        co_return std::nullopt;
    std::optional<CachedSnapshot> snapshot;
    try {
        snapshot = co_await m_cache.read(*cle);
    } catch (...) {
        snapshot.reset();
    }
    const QJsonValue month = snapshot ? snapshot->payload.value(QStringLiteral("month")) : QJsonValue();
    if (!month.isObject())
        co_return std::nullopt;
    co_return month.toObject();
}

QCoro::Task<QJsonObject> DepotDuPersonnel::moisGardeOuEchec(std::optional<QString> cle)
{
    const std::optional<QJsonObject> mois = co_await moisGarde(cle);
    if (!mois)
        throw StateError(moisNonGarde);
    co_return *mois;
}

QCoro::Task<> DepotDuPersonnel::garder(QString cle, QJsonObject mois)
{
    const QJsonObject contenu { { QStringLiteral("month"), mois } };
    co_await m_cache.save(cle, contenu);
}
