/*
 * Wires stock movements into the provider container, the sync coordinator and the registry of
 * pending stock effects. The right check is a provider read both by the repository and by
 * refusDeCorriger, so a screen and the recording of a correction are judged by the same function.
 * enregistrerLesEnvoisDeStock declares the ordering rule and the stock effects in shared
 * registries, then adds the step that flushes the repository.
 */
#include "features/inventory/data/inventory_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"
#include "features/auth/data/auth_providers.h"
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"

const Provider<VerificationDuDroitDeCorriger> peutCorrigerLeStockProvider(
    "peutCorrigerLeStockProvider", [](ProviderContainer& c) {
        // The returned function runs after this factory has ended, so it keeps a pointer to the
        // container, which must outlive it.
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

// Only asks: the repository checks again when the correction is queued. An exception from the
// check reaches the caller here, where the repository turns it into a refusal.
QCoro::Task<std::optional<QString>> refusDeCorriger(ProviderContainer& container)
{
    auto checking = container.read(peutCorrigerLeStockProvider)();
    if (co_await std::move(checking))
        co_return std::nullopt;
    co_return CorrectionDeStockRefusee::texte();
}

void declareStockMovementEffects()
{
    PendingStockEffects::instance().declare(
        stockMovementPayload.operationType(), [](const PendingOperation& operation) {
            // As its sending reads it: what cannot be sent moves no stock (a quantity stored as a text included).
            const StockMovementPayload movement = stockMovementPayload.read(operation);
            StockEffects effects;
            using Kind = StockEffects::Kind;
            const QString& kind = movement.kind;
            // A missing quantity counts as 0, while an adjustment without its figure gives no
            // effect. An ENTRY of 5 gives arrived 5, an ADJUSTMENT to 7 gives counted 7, and a
            // SERIAL_INVENTORY of three numbers gives counted 3.
            if (kind == QLatin1String("ENTRY"))
                effects.moved.append({ movement.productId, Kind::arrived, movement.quantity.value_or(0) });
            else if (kind == QLatin1String("EXIT") || kind == QLatin1String("LOSS"))
                effects.moved.append({ movement.productId, Kind::left, movement.quantity.value_or(0) });
            else if (kind == QLatin1String("ADJUSTMENT") && movement.countedQuantity)
                effects.moved.append({ movement.productId, Kind::counted, *movement.countedQuantity });
            else if (kind == QLatin1String("COMPOSED_ADJUSTMENT") && movement.countedCompleteUnits)
                effects.moved.append(
                    { movement.productId, Kind::completeUnitsCounted, *movement.countedCompleteUnits });
            else if (kind == QLatin1String("SERIAL_INVENTORY"))
                effects.moved.append({ movement.productId, Kind::counted, double(movement.serialNumbers.size()) });
            return effects;
        });
}

void enregistrerLesEnvoisDeStock(ProviderContainer& container)
{
    // A movement acts on its product's stock: a count never overtakes an earlier movement, nor the reverse.
    ReglesDesOperations::instance().declarer(
        stockMovementPayload.operationType(), { [](const PendingOperation& operation) {
            const std::optional<StockMovementPayload> movement
                = champs_json::readPastDamage(stockMovementPayload, operation);
            // Two movements of one product share this key. A payload that gives no movement, or no
            // product, names no record.
            return movement && !movement->productId.isEmpty()
                ? QStringList { Enregistrement::produit + movement->productId }
                : QStringList {};
        } });
    declareStockMovementEffects();
    container.read(syncStepsProvider).add(QStringLiteral("stock"), [](ProviderContainer& c) -> QCoro::Task<> {
        // The repository is read when the step runs, not when it is added.
        auto sending = c.read(inventoryRepositoryProvider).flushPending();
        co_await std::move(sending);
    });
}
