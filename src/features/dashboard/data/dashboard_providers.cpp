/*
 * Builds the dashboard repository from the container's API client, session store and clock; it
 * holds the client and clock by reference.
 */
#include "features/dashboard/data/dashboard_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<DashboardRepository> dashboardRepositoryProvider(
    "dashboardRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<DashboardRepository>(
            c.read(apiClientProvider), c.read(sessionStoreProvider), clockOf(c));
    });
