#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/data/customer_repository.h"

extern const Provider<CustomerRepository> customerRepositoryProvider;

// The order of a customer's queued operations, the coordinator's sending passes ("fiche client",
// "relance") and the cache warmer's reads ("clients", "argent dehors", "relances").
void enregistrerLaSynchronisationDesClients(ProviderContainer& container);
