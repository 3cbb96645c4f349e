#include "features/sales/data/cash_session_providers.h"

#include "core/providers/core_providers.h"
#include "core/sync/sync_steps.h"

const Provider<CashSessionRepository> cashSessionRepositoryProvider(
    "cashSessionRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<CashSessionRepository>(
            c.read(apiClientProvider), c.read(syncQueueServiceProvider), DatabaseHelper::instance(), clockOf(c));
    });

void enregistrerSynchronisationDeCaisse(ProviderContainer& container)
{
    SyncSteps& steps = container.read(syncStepsProvider);
    steps.add(QStringLiteral("caisse"),
        [](ProviderContainer& c) { return c.read(cashSessionRepositoryProvider).flushPending(); });
    steps.add(SyncSteps::reconciliationLabel(),
        [](ProviderContainer& c) { return c.read(cashSessionRepositoryProvider).reconcileOpenSessions(); });
}
