#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/data/catalog_repository.h"

extern const Provider<CatalogRepository> catalogRepositoryProvider;
