#include "features/sales/presentation/sales_registration.h"

#include "features/sales/data/sales_providers.h"

void enregistrerVentes(ProviderContainer& container)
{
    enregistrerSynchronisationDesVentes(container);
}
