/*
 * Previews or applies a price change over a shop's products, both through the same request in
 * envoyer. That method checks the connection, has the queue send the creations of the products
 * concerned, swaps in their current ids, then posts. The order matters, since the request must
 * name products the server knows.
 */
#include "features/catalog/data/price_adjustment_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "platform/errors/app_errors.h"

// The queue passed in is used when there is one, otherwise one is built and owned here. m_queue
// reads m_ownQueue, so it must be declared after it in the class: members are initialised in
// declaration order.
PriceAdjustmentRepository::PriceAdjustmentRepository(ApiClient& api, SyncQueueService* queue)
    : m_api(api),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>()),
      m_queue(queue ? *queue : *m_ownQueue)
{
}

PriceAdjustmentRepository::~PriceAdjustmentRepository() = default;

QCoro::Task<PriceAdjustmentResult> PriceAdjustmentRepository::preview(QString shopId, PriceAdjustmentRequest request)
{
    // The last argument is the dry run flag, the only thing in the posted body that sets a preview
    // apart from apply.
    auto sending = envoyer(shopId, std::move(request), QStringLiteral("voir l’aperçu des nouveaux prix"), true);
    co_return co_await std::move(sending);
}

QCoro::Task<PriceAdjustmentResult> PriceAdjustmentRepository::apply(QString shopId, PriceAdjustmentRequest request)
{
    auto sending = envoyer(shopId, std::move(request), QStringLiteral("changer les prix"), false);
    co_return co_await std::move(sending);
}

QCoro::Task<PriceAdjustmentResult> PriceAdjustmentRepository::envoyer(
    QString shopId, PriceAdjustmentRequest request, QString action, bool dryRun)
{
    auto checking = requireConnection(*m_connectivity, action);
    co_await std::move(checking);
    // Products made on this device reach the server first, perhaps under other ids.
    QStringList records;
    for (const QString& productId : std::as_const(request.productIds))
        records.append(Enregistrement::produit + productId);
    auto creating = m_queue.sendCreationsFirst(records);
    co_await std::move(creating);
    // Must come after the creations are sent, as that is when an id may change; toJson below then
    // reads the replaced ids.
    for (QString& productId : request.productIds)
        productId = currentId(productId);
    auto posting = m_api.post(
        apiPath(u"shops", shopId) + QStringLiteral("/price-adjustments"), QJsonValue(request.toJson(dryRun)));
    const ApiResponse response = co_await std::move(posting);
    co_return PriceAdjustmentResult::fromJson(objetDe(response.data));
}
