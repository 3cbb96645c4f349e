#pragma once

#include "core/providers/provider_container.h"

// Puts commissions and leave in the main menu: "Commissions" and "Congés" (the shop's), "Ma commission" and
// "Mes congés" (the signed-in user's).
void enregistrerCongesEtCommissions(ProviderContainer& container);
