/*
 * Builds the advice repository from the container's own API client and clock, which must outlive
 * it.
 */
#include "features/advice/data/advice_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<AdviceRepository> adviceRepositoryProvider("adviceRepositoryProvider",
    [](ProviderContainer& c) { return std::make_unique<AdviceRepository>(c.read(apiClientProvider), clockOf(c)); });
