/*
 * Builds the evening summary repository from the container's API client, session store and clock;
 * the client must outlive it, being held by reference.
 */
#include "features/dashboard/data/evening_summary_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<EveningSummaryRepository> eveningSummaryRepositoryProvider(
    "eveningSummaryRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<EveningSummaryRepository>(
            c.read(apiClientProvider), c.read(sessionStoreProvider), clockOf(c));
    });
