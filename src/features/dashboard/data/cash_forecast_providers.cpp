/*
 * Builds the cash forecast repository from the container's API client, session store and clock,
 * and adds a warm-up step that fetches one shop's forecast through it.
 */
#include "features/dashboard/data/cash_forecast_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"

const Provider<CashForecastRepository> cashForecastRepositoryProvider(
    "cashForecastRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<CashForecastRepository>(
            c.read(apiClientProvider), c.read(sessionStoreProvider), clockOf(c));
    });

void enregistrerLePrechauffageDeLaPrevision(ProviderContainer& container)
{
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("argent dans 30 jours"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            // The returned forecast is not used: fetch itself stores the server's answer.
            auto reading = c.read(cashForecastRepositoryProvider).fetch(shopId);
            co_await std::move(reading);
        });
}
