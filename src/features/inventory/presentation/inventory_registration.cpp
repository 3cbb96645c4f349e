#include "features/inventory/presentation/inventory_registration.h"

#include "features/inventory/data/inventory_providers.h"

void enregistrerLeStock(ProviderContainer& container)
{
    enregistrerLesEnvoisDeStock(container);
}
