#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/custom_unit_repository.h"
#include "features/catalog/data/price_adjustment_repository.h"
#include "features/catalog/data/weight_pricing_repository.h"

extern const Provider<CatalogRepository> catalogRepositoryProvider;
extern const Provider<CustomUnitRepository> customUnitRepositoryProvider;
extern const Provider<WeightPricingRepository> weightPricingRepositoryProvider;
extern const Provider<PrixAuPoidsReglage> prixAuPoidsReglageProvider;
extern const Provider<PriceAdjustmentRepository> priceAdjustmentRepositoryProvider;

// Registers the catalogue's sending pass with the coordinator and its warm-up read with the cache warmer, after
// its operations' rules.
void enregistrerLeCatalogue(ProviderContainer& container);
// Declares to the queue the records each catalogue operation acts on, and which type creates products.
void declareCatalogueOperations();
