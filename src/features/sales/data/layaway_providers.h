#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/data/layaway_repository.h"

extern const Provider<LayawayRepository> layawayRepositoryProvider;

// Registers the instalments' sending pass ("épargne") with the coordinator and the read of the layaways
// ("épargnes") with the cache warmer.
void enregistrerSynchronisationDesEpargnes(ProviderContainer& container);
