/*
 * Builds the monthly statement repository from the container's API client, session store and clock
 * and the shared database, and registers a warm-up step that reads one shop's list of months.
 */
#include "features/dashboard/data/monthly_statement_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"

const Provider<MonthlyStatementRepository> monthlyStatementRepositoryProvider(
    "monthlyStatementRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<MonthlyStatementRepository>(
            c.read(apiClientProvider), c.read(sessionStoreProvider), DatabaseHelper::instance(), clockOf(c));
    });

void enregistrerLaLectureDesBilansDuMois(ProviderContainer& container)
{
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("bilans du mois"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            // Only the list is fetched; the statements themselves are not read here.
            auto reading = c.read(monthlyStatementRepositoryProvider).liste(shopId);
            co_await std::move(reading);
        });
}
