/*
 * Turns calls about a shop's rates and piece weights into requests under one base address, and
 * keeps the device's two list snapshots in step with them. Reads go through a shared helper that
 * pairs a server fetch with a snapshot key. Writes first check the connection, then send, then
 * remove both snapshots, so that the next list is not answered from a copy older than the write.
 * Those that can move sale prices also signal a catalogue change, as their last step. The
 * on-device setting at the end uses the same kind of cache under its own key and sends nothing.
 */
#include "features/catalog/data/weight_pricing_repository.h"

#include "core/local_db/lire_avec_cache.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_repository.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

template <typename T> QList<T> decoderLaListe(const QJsonValue& answer)
{
    return listeDe<T>(answer, &T::fromJson);
}

// Listing and forgetting both build their key here, so a change of prefix reaches both. The shop
// id is part of the key, which keeps two shops on one device apart.
QString cleDesTarifs(const QString& shopId)
{
    return QStringLiteral("weight-rates:") + shopId;
}

QString cleDesPoids(const QString& shopId)
{
    return QStringLiteral("weight-items:") + shopId;
}

// Not among the keys that _oublier removes: this is a choice made on the device, and no server
// answer could restore it.
QString cleDuReglage(const QString& shopId)
{
    return QStringLiteral("reglage_prix_au_poids:") + shopId;
}

// Parameters are taken by value because the coroutine can suspend: a reference to a caller's
// temporary could be dead when it resumes. The api is the exception and must outlive the read.
template <typename T>
QCoro::Task<QList<T>> lireLaListe(ApiClient& api, EntitySnapshotCache cache, ConnectivityService* connectivity,
    std::function<QString()> chemin, QString key, QString offlineMessage)
{
    std::function<QCoro::Task<QJsonValue>()> fetch = lectureDuServeur(api, std::move(chemin));
    auto reading = lireAvecCache<QList<T>>(
        std::move(cache), std::move(key), connectivity, std::move(fetch), &decoderLaListe<T>, offlineMessage);
    co_return co_await std::move(reading);
}

} // namespace

// m_ownQueue has to be declared before m_queue in the class, since members are built in
// declaration order and m_queue may refer to what m_ownQueue holds. When a queue is given,
// m_ownQueue stays null and the caller keeps ownership. The api, the clock and a given queue must
// outlive this object.
WeightPricingRepository::WeightPricingRepository(
    ApiClient& api, EntitySnapshotCache cache, Clock& clock, SyncQueueService* queue)
    : m_api(api),
      m_cache(cache),
      m_clock(clock),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>(DatabaseHelper::instance(), clock)),
      m_queue(queue ? *queue : *m_ownQueue)
{
}

// Defined here, where the connectivity and queue classes are complete: the header only
// forward-declares them, and a unique_ptr needs the full type to delete it.
WeightPricingRepository::~WeightPricingRepository() = default;

QString WeightPricingRepository::_base(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/weight-pricing");
}

QCoro::Task<QList<WeightRate>> WeightPricingRepository::listRates(QString shopId)
{
    // The lambda holds its own copy of the shop id and calls a static method, so it depends on
    // neither this frame nor the object.
    auto reading = lireLaListe<WeightRate>(
        m_api, m_cache, m_connectivity.get(),
        [shopId]() -> QString { return _base(shopId) + QStringLiteral("/rates"); }, cleDesTarifs(shopId),
        QStringLiteral("Hors ligne : les tarifs au poids n’ont pas encore été chargés sur ce téléphone. Ouvrez cet "
                       "écran une fois avec du réseau."));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<WeightItem>> WeightPricingRepository::listItems(QString shopId)
{
    auto reading = lireLaListe<WeightItem>(
        m_api, m_cache, m_connectivity.get(),
        [shopId]() -> QString { return _base(shopId) + QStringLiteral("/items"); }, cleDesPoids(shopId),
        QStringLiteral("Hors ligne : les poids des pièces n’ont pas encore été chargés sur ce téléphone. Ouvrez cet "
                       "écran une fois avec du réseau."));
    co_return co_await std::move(reading);
}

// The presence of rateId decides everything that differs: the action named in the connection
// check, and PUT on the rate's own address against POST on the collection.
QCoro::Task<WeightRate> WeightPricingRepository::envoyerTarif(QString shopId, std::optional<QString> rateId,
    QString name, double pricePerGram, MakingFeeType feeType, double feeValue, int roundingStep)
{
    auto checking = requireConnection(
        *m_connectivity, rateId ? QStringLiteral("modifier ce tarif") : QStringLiteral("créer ce tarif"));
    co_await std::move(checking);
    // Without a making fee the value is sent as 0 whatever the caller passed: a fee of 12.5 left
    // in the form after switching to none goes out as 0.
    const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("pricePerGram"), pricePerGram },
        { QStringLiteral("makingFeeType"), making_fee_type::code(feeType) },
        { QStringLiteral("makingFeeValue"), feeType == MakingFeeType::none ? QJsonValue(0) : QJsonValue(feeValue) },
        { QStringLiteral("roundingStep"), roundingStep } };
    const QString rates = _base(shopId) + QStringLiteral("/rates");
    auto sending = rateId ? m_api.put(rates + QLatin1Char('/') + apiSegment(*rateId), QJsonValue(body))
                          : m_api.post(rates, QJsonValue(body));
    const ApiResponse response = co_await std::move(sending);
    // Runs only once the request has come back; if it throws, the snapshots stay. No catalogue
    // change is signalled here, as this call saves the rate and the repricing is a separate
    // request.
    auto forgetting = _oublier(shopId);
    co_await std::move(forgetting);
    co_return WeightRate::fromJson(objetDe(response.data));
}

QCoro::Task<WeightRate> WeightPricingRepository::createRate(
    QString shopId, QString name, double pricePerGram, MakingFeeType feeType, double feeValue, int roundingStep)
{
    auto sending = envoyerTarif(shopId, std::nullopt, name, pricePerGram, feeType, feeValue, roundingStep);
    co_return co_await std::move(sending);
}

QCoro::Task<WeightRate> WeightPricingRepository::updateRate(QString rateId, QString shopId, QString name,
    double pricePerGram, MakingFeeType feeType, double feeValue, int roundingStep)
{
    auto sending = envoyerTarif(shopId, rateId, name, pricePerGram, feeType, feeValue, roundingStep);
    co_return co_await std::move(sending);
}

QCoro::Task<> WeightPricingRepository::deleteRate(QString rateId, QString shopId)
{
    // The last argument is false: removing a rate is not treated as a price change, unlike
    // unassign, which passes true.
    auto deleting = supprimer(shopId, _base(shopId) + QStringLiteral("/rates/") + apiSegment(rateId),
        QStringLiteral("supprimer ce tarif"), false);
    co_await std::move(deleting);
}

// The path arrives complete, so callers must already have passed identifiers through apiSegment.
QCoro::Task<> WeightPricingRepository::supprimer(QString shopId, QString path, QString action, bool prixChanges)
{
    auto checking = requireConnection(*m_connectivity, action);
    co_await std::move(checking);
    auto deleting = m_api.del(path);
    co_await std::move(deleting);
    auto forgetting = _oublier(shopId);
    co_await std::move(forgetting);
    if (prixChanges)
        CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
}

QCoro::Task<RepriceResult> WeightPricingRepository::reprice(QString rateId, QString shopId, bool dryRun)
{
    auto checking = requireConnection(*m_connectivity, QStringLiteral("recalculer les prix"));
    co_await std::move(checking);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("dryRun"), dryRun ? QStringLiteral("true") : QStringLiteral("false"));
    auto posting
        = m_api.post(_base(shopId) + QStringLiteral("/rates/") + apiSegment(rateId) + QStringLiteral("/reprice"),
            std::nullopt, query);
    const ApiResponse response = co_await std::move(posting);
    // A dry run changes nothing on the server, so the snapshots stay valid and the catalogue is
    // not told to refresh.
    if (!dryRun) {
        auto forgetting = _oublier(shopId);
        co_await std::move(forgetting);
        CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
    }
    co_return RepriceResult::fromJson(objetDe(response.data));
}

// The list is taken by value because the product ids in it are rewritten before sending.
QCoro::Task<> WeightPricingRepository::assign(QList<WeightItem> items, QString shopId)
{
    // Comes before the connection check, so an empty list succeeds offline too.
    if (items.isEmpty())
        co_return;
    auto checking = requireConnection(*m_connectivity, QStringLiteral("enregistrer les poids"));
    co_await std::move(checking);
    // Products made on this device reach the server first, perhaps under other ids.
    QStringList records;
    // as_const keeps the loop from detaching the shared list, which a non-const range-for would
    // do.
    for (const WeightItem& item : std::as_const(items))
        records.append(Enregistrement::produit + item.productId);
    auto creating = m_queue.sendCreationsFirst(records);
    co_await std::move(creating);
    // Must follow the sending of creations: before it, a product made on this device may not yet
    // have the id the server knows it by.
    for (WeightItem& item : items)
        item.productId = currentId(item.productId);
    // Slices go one after the other, each awaited before the next. With 1200 items, start takes 0,
    // 500 and 1000, and mid cuts the last slice to the 200 that remain.
    for (qsizetype start = 0; start < items.size(); start += itemsPerRequest) {
        QJsonArray slice;
        for (const WeightItem& item : items.mid(start, itemsPerRequest))
            slice.append(item.toJson());
        auto putting
            = m_api.put(_base(shopId) + QStringLiteral("/items"), QJsonValue(QJsonObject { { "items", slice } }));
        co_await std::move(putting);
    }
    // Once after the last slice is enough, since both snapshots cover the whole shop.
    auto forgetting = _oublier(shopId);
    co_await std::move(forgetting);
    CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
}

QCoro::Task<> WeightPricingRepository::unassign(QString key, QString shopId)
{
    auto deleting = supprimer(
        shopId, _base(shopId) + QStringLiteral("/items/") + apiSegment(key), QStringLiteral("retirer ce poids"), true);
    co_await std::move(deleting);
}

QCoro::Task<> WeightPricingRepository::_oublier(QString shopId)
{
    // The try sits inside the loop so that a failure on the rates' key still lets the weights' key
    // be removed. Nothing is thrown to the caller, whose write has already reached the server.
    for (const QString& key : { cleDesTarifs(shopId), cleDesPoids(shopId) }) {
        try {
            auto removing = m_cache.remove(key);
            co_await std::move(removing);
        } catch (...) {
            // A snapshot left behind only means one more read from the device's copy.
        }
    }
}

PrixAuPoidsReglage::PrixAuPoidsReglage(EntitySnapshotCache cache) : m_cache(cache)
{
}

QCoro::Task<bool> PrixAuPoidsReglage::actif(QString shopId)
{
    try {
        auto reading = m_cache.read(cleDuReglage(shopId));
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        // Only a JSON true counts: a missing key, the text "true" or the number 1 all read as off.
        co_return snapshot && snapshot->payload.value(QStringLiteral("actif")) == QJsonValue(true);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> PrixAuPoidsReglage::definir(QString shopId, bool actif)
{
    // Unlike actif, this catches nothing: a failed save reaches the caller, who would otherwise
    // believe the choice was kept.
    auto saving = m_cache.save(cleDuReglage(shopId), QJsonObject { { QStringLiteral("actif"), actif } });
    co_await std::move(saving);
}
