#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/custom_unit_repository.h"

extern const Provider<CatalogRepository> catalogRepositoryProvider;
extern const Provider<CustomUnitRepository> customUnitRepositoryProvider;

// Registers the catalogue's warm-up read with the cache warmer.
void enregistrerLeCatalogue(ProviderContainer& container);
