#include "features/supplier/data/supplier_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/sync_steps.h"

const Provider<SupplierRepository> supplierRepositoryProvider("supplierRepositoryProvider", [](ProviderContainer& c) {
    ProviderContainer* container = &c;
    // The screens reload after every sending attempt; a container being torn down is no reason to fail.
    auto notify = [container] {
        try {
            prevenirLesEcrans(*container);
        } catch (...) {
        }
    };
    return std::make_unique<SupplierRepository>(
        c.read(apiClientProvider), notify, DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});

void enregistrerLesEtapesFournisseurs(ProviderContainer& container)
{
    container.read(syncStepsProvider).add(QStringLiteral("fournisseur"), [](ProviderContainer& c) {
        return c.read(supplierRepositoryProvider).flushPending();
    });
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("fournisseurs"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            auto refreshing = c.read(supplierRepositoryProvider).refreshFromBackend(shopId);
            co_await std::move(refreshing);
        });
}
