#pragma once

#include "core/providers/provider_container.h"

// Mobile money in the main menu ("Paiement mobile", "Pointage Mobile Money") and in the sync.
void enregistrerPaiementMobile(ProviderContainer& container);
