/*
 * Builds the customer repository and tells the sync machinery how customers take part in it. The
 * registration function fills three registries: the rules of the queued operations, which live in
 * a single shared instance, then the sending passes and the cache-warming reads, both taken from
 * the container. A rule turns a queued payload into the record keys it touches. The passes and
 * reads are lambdas that fetch the repository from the container they are handed when they run, so
 * registering them does not itself read the repository.
 */
#include "features/customer/data/customer_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"

namespace {

// Awaits the task and drops its value, so that reads of different result types fit the one shape
// the warmer takes. An exception still passes through to whoever awaits.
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
    const auto named = [](const std::optional<QString>& customerId, const std::optional<QString>& saleId) {
        // Keys are a kind prefix followed by the id, customer first. An absent or empty id adds
        // nothing, so a repayment over every debt names its customer alone.
        QStringList records;
        if (customerId && !customerId->isEmpty())
            records.append(Enregistrement::client + *customerId);
        if (saleId && !saleId->isEmpty())
            records.append(Enregistrement::vente + *saleId);
        return records;
    };
    ReglesDesOperations& regles = ReglesDesOperations::instance();
    regles.declarer(customerCreatedPayload.operationType(),
        { .enregistrements =
                [named](const PendingOperation& operation) {
                    const std::optional<CustomerCreatedPayload> created
                        = champs_json::readPastDamage(customerCreatedPayload, operation);
                    // A payload that yields nothing names no record instead of failing the rule.
                    return created ? named(created->id, std::nullopt) : QStringList {};
                },
            .creationPendingMessage
            = QStringLiteral("Ce client est enregistré sur ce téléphone, mais il n'est pas encore "
                             "arrivé sur le serveur. Réessayez dans un instant."),
            .madeHere = madeHereIn(Enregistrement::client, QStringLiteral("customers"), QStringLiteral("id"),
                QStringLiteral("pending_sync = 1")) });
    regles.declarer(creditRepaymentPayload.operationType(),
        { .enregistrements =
                [named](const PendingOperation& operation) {
                    const std::optional<CreditRepaymentPayload> repayment
                        = champs_json::readPastDamage(creditRepaymentPayload, operation);
                    // Sharing the customer's key with the creation rule is what ties a repayment
                    // to a customer still waiting to be created.
                    return repayment ? named(repayment->customerId, repayment->saleId) : QStringList {};
                },
            .amount = declaredAmount(creditRepaymentPayload, &CreditRepaymentPayload::amount) });
    regles.declarer(customerReminderPayload.operationType(), { [named](const PendingOperation& operation) {
        const std::optional<CustomerReminderPayload> reminder
            = champs_json::readPastDamage(customerReminderPayload, operation);
        return reminder ? named(reminder->customerId, reminder->saleId) : QStringList {};
    } });

    // Creations are added ahead of the second pass, whose reminders and repayments may carry the
    // customer's id in their path.
    SyncSteps& steps = container.read(syncStepsProvider);
    steps.add(QStringLiteral("fiche client"),
        [](ProviderContainer& c) { return c.read(customerRepositoryProvider).flushCreations(); });
    steps.add(QStringLiteral("relance"),
        [](ProviderContainer& c) { return c.read(customerRepositoryProvider).flushPending(); });

    CacheWarmSteps& warm = container.read(cacheWarmStepsProvider);
    // Fills the customers table, from which receivables and reminders are rebuilt when neither has
    // a kept copy.
    warm.add(QStringLiteral("clients"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).refreshFromBackend(shopId));
    });
    // Called for its side effect: when online, the read saves the server's answer as the copy
    // shown later without a connection.
    warm.add(QStringLiteral("argent dehors"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).getReceivables(shopId));
    });
    warm.add(QStringLiteral("relances"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).listDueReminders(shopId));
    });
}
