#include "features/catalog/data/catalog_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"

const Provider<CatalogRepository> catalogRepositoryProvider("catalogRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<CatalogRepository>(
        c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});

const Provider<CustomUnitRepository> customUnitRepositoryProvider(
    "customUnitRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<CustomUnitRepository>(
            c.read(apiClientProvider), EntitySnapshotCache(DatabaseHelper::instance(), clockOf(c)));
    });

void enregistrerLeCatalogue(ProviderContainer& container)
{
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("catalogue"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            auto refreshing = c.read(catalogRepositoryProvider).refreshFromBackend(shopId);
            co_await std::move(refreshing);
        });
}
