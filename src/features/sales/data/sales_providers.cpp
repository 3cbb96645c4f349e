#include "features/sales/data/sales_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"

const Provider<SalesRepository> salesRepositoryProvider("salesRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<SalesRepository>(
        c.read(apiClientProvider), &c.read(syncQueueServiceProvider), DatabaseHelper::instance(), clockOf(c));
});

namespace {

QCoro::Task<> premierePageDeLHistorique(ProviderContainer& c, QString shopId)
{
    auto reading = c.read(salesRepositoryProvider).listSales(shopId);
    co_await std::move(reading);
}

} // namespace

void enregistrerSynchronisationDesVentes(ProviderContainer& container)
{
    // A sale takes its products' stock, runs on its till and adds to its customer's credit.
    // Its amount is what its payments bring, credit included.
    ReglesDesOperations::instance().declarer(SalesRepository::operationType,
        { .enregistrements =
                [](const PendingOperation& operation) {
                    const QJsonObject& sale = operation.payload;
                    return clesDesChamps(sale, Enregistrement::vente, { QStringLiteral("clientSaleId") })
                        + clesDesLignes(
                            sale, QStringLiteral("items"), QStringLiteral("productId"), Enregistrement::produit)
                        + clesDesChamps(sale, Enregistrement::caisse, { QStringLiteral("clientCashSessionId") })
                        + clesDesChamps(sale, Enregistrement::client, { QStringLiteral("customerId") });
                },
            .amount = [](const PendingOperation& operation) -> std::optional<double> {
                double total = 0;
                for (const QJsonValue& payment : operation.payload.value(QStringLiteral("payments")).toArray())
                    total += payment.toObject().value(QStringLiteral("amount")).toDouble();
                return total;
            } });
    container.read(syncStepsProvider).add(QStringLiteral("vente"), [](ProviderContainer& c) {
        return c.read(salesRepositoryProvider).flushPending();
    });
    container.read(cacheWarmStepsProvider).add(QStringLiteral("historique des ventes"), premierePageDeLHistorique);
}
