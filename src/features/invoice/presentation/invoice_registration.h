#pragma once

#include "core/providers/provider_container.h"

// "Facture" (the invoice settings) in the main menu.
void enregistrerLaFacture(ProviderContainer& container);
