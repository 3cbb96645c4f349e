/*
 * Reads and creates an organisation's custom units over one server path, built by unitsPath.
 * Reading hands the request, the decoder and the offline message to lireAvecCache, which works
 * with the snapshot kept under cacheKey. Creating goes straight to the server once the connection
 * check has passed, then forgets that same snapshot, so both sides must keep using the same key.
 */
#include "features/catalog/data/custom_unit_repository.h"

#include "core/local_db/lire_avec_cache.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>

namespace {

QString unitsPath(const QString& organizationId)
{
    return apiPath(u"organizations", organizationId) + QStringLiteral("/custom-units");
}

QList<CustomUnit> decodeUnits(const QJsonValue& answer)
{
    return listeDe<CustomUnit>(answer, &CustomUnit::fromJson);
}

} // namespace

CustomUnitRepository::CustomUnitRepository(ApiClient& api, EntitySnapshotCache cache)
    : m_api(api), m_cache(cache), m_connectivity(std::make_unique<ConnectivityService>())
{
}

CustomUnitRepository::~CustomUnitRepository() = default;

QString CustomUnitRepository::cacheKey(const QString& organizationId)
{
    return QStringLiteral("custom-units:") + organizationId;
}

QCoro::Task<QList<CustomUnit>> CustomUnitRepository::listCustomUnits(QString organizationId)
{
    // The lambda holds its own copy of the id, so the path can be built whenever the read calls
    // for it.
    std::function<QCoro::Task<QJsonValue>()> fetch
        = lectureDuServeur(m_api, [organizationId]() -> QString { return unitsPath(organizationId); });
    const QString offlineMessage
        = QStringLiteral("Hors ligne : les unités personnalisées n’ont pas encore été chargées sur ce téléphone.");
    auto reading = lireAvecCache<QList<CustomUnit>>(
        m_cache, cacheKey(organizationId), m_connectivity.get(), std::move(fetch), decodeUnits, offlineMessage);
    co_return co_await std::move(reading);
}

QCoro::Task<CustomUnit> CustomUnitRepository::createCustomUnit(QString organizationId, QString name,
    bool decimalQuantity, bool requiresPackagingSize, std::optional<QString> packagingSizeLabel,
    std::optional<QString> retailUnitLabel)
{
    // Awaited before the body is built: when this check throws, nothing is posted and the cached
    // list stays as it was.
    auto checking = requireConnection(*m_connectivity, QStringLiteral("créer cette unité personnalisée"));
    co_await std::move(checking);
    QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("decimalQuantity"), decimalQuantity },
        { QStringLiteral("requiresPackagingSize"), requiresPackagingSize } };
    // An absent label is left out of the body, not sent as null; a label that is present but empty
    // is sent as it is.
    if (packagingSizeLabel)
        body.insert(QStringLiteral("packagingSizeLabel"), *packagingSizeLabel);
    if (retailUnitLabel)
        body.insert(QStringLiteral("retailUnitLabel"), *retailUnitLabel);
    auto posting = m_api.post(unitsPath(organizationId), QJsonValue(body));
    const ApiResponse response = co_await std::move(posting);
    // Reached only once the post has succeeded. The list is forgotten before the answer is
    // decoded, so a unit that cannot be read back still leaves no outdated list behind.
    auto forgetting = m_cache.oublier(cacheKey(organizationId));
    co_await std::move(forgetting);
    co_return CustomUnit::fromJson(objetDe(response.data));
}
