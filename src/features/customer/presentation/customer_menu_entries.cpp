#include "features/customer/presentation/customer_menu_entries.h"

#include "core/sync/cache_warmer.h"
#include "core/sync/sync_steps.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_list_screen.h"
#include "shared/widgets/menu_principal.h"

namespace {

template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

void enregistrerClients(ProviderContainer& container)
{
    container.read(registreDuMenuProvider).enregistrerSection(SectionMenu::clients, [](const ContexteDuMenu& c) {
        return new CustomerListScreen(*c.container, c.shop.value<Shop>());
    });

    SyncSteps& steps = container.read(syncStepsProvider);
    steps.add(QStringLiteral("fiche client"),
        [](ProviderContainer& c) { return c.read(customerRepositoryProvider).flushCreations(); });
    steps.add(QStringLiteral("relance"),
        [](ProviderContainer& c) { return c.read(customerRepositoryProvider).flushPending(); });

    CacheWarmSteps& warm = container.read(cacheWarmStepsProvider);
    warm.add(QStringLiteral("clients"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).refreshFromBackend(shopId));
    });
    warm.add(QStringLiteral("argent dehors"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).getReceivables(shopId));
    });
    warm.add(QStringLiteral("relances"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).listDueReminders(shopId));
    });
}
