#pragma once

#include "core/providers/provider_container.h"

// Puts attendance and salary advances in the application: their sending passes in the coordinator and their
// screens in the main menu ("Présence", "Ma présence", "Avances sur salaire", "Mes avances").
void enregistrerPresenceEtAvances(ProviderContainer& container);
