#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/data/sales_repository.h"

extern const Provider<SalesRepository> salesRepositoryProvider;

// Registers the sales' sending pass ("vente") with the connectivity coordinator and the first page of the
// history ("historique des ventes") with the cache warmer.
void enregistrerSynchronisationDesVentes(ProviderContainer& container);
// How an unsent sale takes the catalogue's stock; declared with the sending too.
void declareSaleStockEffects();
// What the held carts keep of the catalogue: a product one of them names is not deleted.
void declareHeldCartsKeepProducts();
