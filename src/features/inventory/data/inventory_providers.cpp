#include "features/inventory/data/inventory_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "features/auth/data/auth_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"

const Provider<VerificationDuDroitDeCorriger> peutCorrigerLeStockProvider(
    "peutCorrigerLeStockProvider", [](ProviderContainer& c) {
        ProviderContainer* container = &c;
        return std::make_unique<VerificationDuDroitDeCorriger>([container]() -> QCoro::Task<bool> {
            AuthRepository* auth = &container->read(authRepositoryProvider);
            auto checking = peutCorrigerLeStock(
                container->read(sessionStoreProvider), [auth]() { return auth->refreshIdentity(); });
            co_return co_await std::move(checking);
        });
    });

const Provider<InventoryRepository> inventoryRepositoryProvider(
    "inventoryRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<InventoryRepository>(c.read(apiClientProvider), c.read(peutCorrigerLeStockProvider),
            &c.read(syncQueueServiceProvider), clockOf(c));
    });

QCoro::Task<std::optional<QString>> refusDeCorriger(ProviderContainer& container)
{
    auto checking = container.read(peutCorrigerLeStockProvider)();
    if (co_await std::move(checking))
        co_return std::nullopt;
    co_return CorrectionDeStockRefusee::texte();
}

void enregistrerLesEnvoisDeStock(ProviderContainer& container)
{
    // A movement acts on its product's stock: a count never overtakes an earlier movement, nor the reverse.
    ReglesDesOperations::instance().declarer(
        QString::fromLatin1(InventoryRepository::typeDOperation), { [](const PendingOperation& operation) {
            return clesDesChamps(operation.payload, Enregistrement::produit, { QStringLiteral("productId") });
        } });
    container.read(syncStepsProvider).add(QStringLiteral("stock"), [](ProviderContainer& c) -> QCoro::Task<> {
        auto sending = c.read(inventoryRepositoryProvider).flushPending();
        co_await std::move(sending);
    });
}
