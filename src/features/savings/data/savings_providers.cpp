/*
 * Wires the savings into the rest of the application. It builds the repository from the
 * container's services, declares to the queue's rules which account and amount a savings entry
 * concerns, and adds one step to the sending pass and one to the cache warmer.
 */
#include "features/savings/data/savings_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"
#include "features/savings/domain/savings_entry_payload.h"

namespace {

const QString etape = QStringLiteral("cotisations");

} // namespace

const Provider<EpargneRepository> epargneRepositoryProvider("epargneRepositoryProvider", [](ProviderContainer& c) {
    // The callback keeps this pointer for as long as the repository lives, so the container must
    // outlive the repository.
    ProviderContainer* container = &c;
    return std::make_unique<EpargneRepository>(
        c.read(apiClientProvider), c.read(syncQueueServiceProvider), [container] { prevenirLesEcrans(*container); },
        clockOf(c));
});

void enregistrerLesEnvoisDEpargne(ProviderContainer& container)
{
    // One institution's account of one shop: a withdrawal never overtakes the contribution it draws on.
    ReglesDesOperations::instance().declarer(savingsEntryPayload.operationType(),
        { .enregistrements =
                [](const PendingOperation& operation) {
                    const std::optional<SavingsEntryPayload> entry
                        = champs_json::readPastDamage(savingsEntryPayload, operation);
                    // An entry that cannot be read or names no institution is tied to no account.
                    if (!entry || entry->institution.isEmpty())
                        return QStringList {};
                    // Shop 7 and institution "Banque A" give "savings:7:Banque A". The shop is
                    // part of the key so that two shops using the same institution do not hold
                    // each other up.
                    return QStringList { QStringLiteral("savings:") + operation.shopId + QLatin1Char(':')
                        + entry->institution };
                },
            .amount = declaredAmount(savingsEntryPayload, &SavingsEntryPayload::amount) });
    container.read(syncStepsProvider).add(etape, [](ProviderContainer& c) -> QCoro::Task<> {
        auto sending = c.read(epargneRepositoryProvider).flushPending();
        co_await std::move(sending);
    });
    container.read(cacheWarmStepsProvider).add(etape, [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
        // Called for its side effect: a successful read stores the snapshot that serves offline,
        // and the returned view is dropped.
        auto reading = c.read(epargneRepositoryProvider).vue(shopId);
        co_await std::move(reading);
    });
}
