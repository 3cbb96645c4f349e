#pragma once

#include "core/providers/provider_container.h"
#include "features/supplier/data/supplier_repository.h"

extern const Provider<SupplierRepository> supplierRepositoryProvider;

// Registers the suppliers' sending step ("fournisseur") with the coordinator and their warm-up read
// ("fournisseurs") with the cache warmer.
void enregistrerLesEtapesFournisseurs(ProviderContainer& container);
// How an unsent reception brings the catalogue's stock; declared with the sending too.
void declareReceptionStockEffects();
