/*
 * Wires the expense repositories into the provider container and registers their background work.
 * The providers build each repository from the container's API client and clock, and the expense
 * one also takes the shared queue. The registration function then adds one sending step and two
 * cache reads, which look up the repositories only when they run.
 */
#include "features/expense/data/expense_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "features/expense/domain/expense_payloads.h"

const Provider<ExpenseRepository> expenseRepositoryProvider("expenseRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<ExpenseRepository>(
        c.read(apiClientProvider), &c.read(syncQueueServiceProvider), clockOf(c));
});

const Provider<RecurringExpenseRepository> recurringExpenseRepositoryProvider(
    "recurringExpenseRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<RecurringExpenseRepository>(c.read(apiClientProvider), clockOf(c));
    });

void enregistrerLesEtapesDesDepenses(ProviderContainer& container)
{
    // Marks the operation as staff work and tells the rules which payload field holds its amount.
    ReglesDesOperations::instance().declarer(expensePayload.operationType(),
        { .travailDuPersonnel = true, .amount = declaredAmount(expensePayload, &ExpensePayload::amount) });
    container.read(syncStepsProvider).add(QStringLiteral("dépense"), [](ProviderContainer& c) -> QCoro::Task<> {
        auto sending = c.read(expenseRepositoryProvider).flushPending();
        co_await std::move(sending);
    });
    CacheWarmSteps& warm = container.read(cacheWarmStepsProvider);
    // The list is dropped: the read is made because listExpenses saves the server's answer.
    // Offline without a copy, its StateError leaves through this step.
    warm.add(QStringLiteral("dépenses"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
        auto reading = c.read(expenseRepositoryProvider).listExpenses(shopId);
        co_await std::move(reading);
    });
    warm.add(QStringLiteral("dépenses récurrentes"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
        auto reading = c.read(recurringExpenseRepositoryProvider).list(shopId);
        co_await std::move(reading);
    });
}
