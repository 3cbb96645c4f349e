#include "features/catalog/data/catalog_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<CatalogRepository> catalogRepositoryProvider("catalogRepositoryProvider",
    [](ProviderContainer& c) { return std::make_unique<CatalogRepository>(c.read(apiClientProvider)); });
