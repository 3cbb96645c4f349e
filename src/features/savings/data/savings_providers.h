#pragma once

#include "core/providers/provider_container.h"
#include "features/savings/data/epargne_repository.h"

extern const Provider<EpargneRepository> epargneRepositoryProvider;

// Puts the savings in the coordinator's sending pass and in the cache warmer, both under "cotisations".
void enregistrerLesEnvoisDEpargne(ProviderContainer& container);
