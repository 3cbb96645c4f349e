/*
 * Builds the container's LayawayRepository and ties layaways into the shared sync machinery.
 * Registration first declares, for a queued instalment, which layaway it belongs to and what
 * amount it carries. It then adds one step that sends the queued instalments and another that
 * reads a shop's layaways, which also refreshes the device's copy. Both steps look the repository
 * up in the container they are handed when they run, not at registration.
 */
#include "features/sales/data/layaway_providers.h"

#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"

const Provider<LayawayRepository> layawayRepositoryProvider("layawayRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<LayawayRepository>(
        c.read(apiClientProvider), c.read(syncQueueServiceProvider), DatabaseHelper::instance(), clockOf(c));
});

void enregistrerSynchronisationDesEpargnes(ProviderContainer& container)
{
    // The instalments of one layaway arrive in the order they were paid.
    ReglesDesOperations::instance().declarer(layawayPaymentPayload.operationType(),
        { .enregistrements =
                [](const PendingOperation& operation) {
                    // A payload that does not read, or that names no layaway, gives an empty list;
                    // a layaway id of "42" gives "layaway:42".
                    const std::optional<LayawayPaymentPayload> payment
                        = champs_json::readPastDamage(layawayPaymentPayload, operation);
                    return payment && !payment->layawayId.isEmpty()
                        ? QStringList { QStringLiteral("layaway:") + payment->layawayId }
                        : QStringList {};
                },
            .amount = declaredAmount(layawayPaymentPayload, &LayawayPaymentPayload::amount) });
    container.read(syncStepsProvider).add(QStringLiteral("épargne"), [](ProviderContainer& c) -> QCoro::Task<> {
        auto sending = c.read(layawayRepositoryProvider).flushPending();
        co_await std::move(sending);
    });
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("épargnes"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            auto reading = c.read(layawayRepositoryProvider).listLayaways(shopId);
            co_await std::move(reading);
        });
}
