/*
 * Builds the till repository from the container's services and wires it into synchronisation. The
 * registration function does two kinds of setup: rules that tell which till a queued operation
 * concerns, and steps that send the queued operations and compare open tills with the server. Both
 * steps resolve the repository when they run, through the container they are given.
 */
#include "features/sales/data/cash_session_providers.h"

#include "core/providers/core_providers.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"

const Provider<CashSessionRepository> cashSessionRepositoryProvider(
    "cashSessionRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<CashSessionRepository>(
            c.read(apiClientProvider), c.read(syncQueueServiceProvider), DatabaseHelper::instance(), clockOf(c));
    });

void enregistrerSynchronisationDeCaisse(ProviderContainer& container)
{
    // A till is opened, then sells, then is closed: in that order on the server too.
    const auto till = [](const QString& clientSessionId) {
        return clientSessionId.isEmpty() ? QStringList {} : QStringList { Enregistrement::caisse + clientSessionId };
    };
    // An opening and a closing of session "abc" both yield the key caisse + "abc", which ties the
    // two operations to one till. An unreadable payload or an empty identifier yields no key.
    ReglesDesOperations::instance().declarer(
        cashSessionOpenedPayload.operationType(), { [till](const PendingOperation& operation) {
            const std::optional<CashSessionOpenedPayload> opening
                = champs_json::readPastDamage(cashSessionOpenedPayload, operation);
            return opening ? till(opening->clientSessionId) : QStringList {};
        } });
    ReglesDesOperations::instance().declarer(
        cashSessionClosedPayload.operationType(), { [till](const PendingOperation& operation) {
            const std::optional<CashSessionClosedPayload> closing
                = champs_json::readPastDamage(cashSessionClosedPayload, operation);
            return closing ? till(closing->clientSessionId) : QStringList {};
        } });
    SyncSteps& steps = container.read(syncStepsProvider);
    steps.add(QStringLiteral("caisse"),
        [](ProviderContainer& c) { return c.read(cashSessionRepositoryProvider).flushPending(); });
    steps.add(SyncSteps::reconciliationLabel(),
        [](ProviderContainer& c) { return c.read(cashSessionRepositoryProvider).reconcileOpenSessions(); });
}
