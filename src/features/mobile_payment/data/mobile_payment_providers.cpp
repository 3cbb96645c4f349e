/*
 * Builds the two repositories from what the container supplies, and connects queued marks to the
 * sync machinery. The registration declares the keys that tie a mark to other operations, then
 * adds a step that flushes the marks; it sends nothing itself.
 */
#include "features/mobile_payment/data/mobile_payment_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"
#include "features/mobile_payment/domain/mobile_money_check_payload.h"

const Provider<MobilePaymentRepository> mobilePaymentRepositoryProvider(
    "mobilePaymentRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<MobilePaymentRepository>(
            c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c));
    });

const Provider<MobileMoneyCheckRepository> mobileMoneyCheckRepositoryProvider(
    "mobileMoneyCheckRepositoryProvider", [](ProviderContainer& c) {
        // The callback is kept beyond this factory call and uses the container through this
        // pointer, so the container must outlive the repository.
        ProviderContainer* container = &c;
        return std::make_unique<MobileMoneyCheckRepository>(
            c.read(apiClientProvider), c.read(syncQueueServiceProvider), [container] { prevenirLesEcrans(*container); },
            clockOf(c));
    });

void enregistrerLesEnvoisDuPointage(ProviderContainer& container)
{
    // The marks of one sale arrive in the order they were made, after the sale itself.
    ReglesDesOperations::instance().declarer(
        mobileMoneyCheckPayload.operationType(), { [](const PendingOperation& operation) {
            const std::optional<MobileMoneyCheckPayload> mark
                = champs_json::readPastDamage(mobileMoneyCheckPayload, operation);
            // A mark that cannot be read or names no sale gets no keys, so it is tied to no other
            // operation.
            if (!mark || mark->saleId.isEmpty())
                return QStringList {};
            // For sale "12" the first key is "mobile-money:12", shared by all its marks; the
            // second is the prefix Enregistrement::vente followed by "12", for the sale itself.
            return QStringList { QStringLiteral("mobile-money:") + mark->saleId, Enregistrement::vente + mark->saleId };
        } });
    container.read(syncStepsProvider)
        .add(QStringLiteral("pointage mobile money"), [](ProviderContainer& c) -> QCoro::Task<> {
            auto sending = c.read(mobileMoneyCheckRepositoryProvider).flushPending();
            co_await std::move(sending);
        });
}
