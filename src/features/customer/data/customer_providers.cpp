#include "features/customer/data/customer_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"

namespace {

template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

const Provider<CustomerRepository> customerRepositoryProvider("customerRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<CustomerRepository>(
        c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});

void enregistrerLaSynchronisationDesClients(ProviderContainer& container)
{
    // A customer's credit moves in the order it was recorded: created, sold to on credit, repaid, reminded.
    const RegleDOperation surLeClient { [](const PendingOperation& operation) {
        return clesDesChamps(operation.payload, Enregistrement::client, { QStringLiteral("customerId") })
            + clesDesChamps(operation.payload, Enregistrement::vente, { QStringLiteral("saleId") });
    } };
    ReglesDesOperations& regles = ReglesDesOperations::instance();
    regles.declarer(CustomerRepository::creationType,
        { .enregistrements =
                [](const PendingOperation& operation) {
                    return clesDesChamps(operation.payload, Enregistrement::client, { QStringLiteral("id") });
                },
            .creationPendingMessage
            = QStringLiteral("Ce client est enregistré sur ce téléphone, mais il n'est pas encore "
                             "arrivé sur le serveur. Réessayez dans un instant.") });
    RegleDOperation remboursement = surLeClient;
    remboursement.amount = amountField(QStringLiteral("amount"));
    regles.declarer(CustomerRepository::repaymentType, remboursement);
    regles.declarer(CustomerRepository::reminderType, surLeClient);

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
