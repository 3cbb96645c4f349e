#pragma once

#include "core/providers/provider_container.h"

// Wires the savings into the application: "Mes cotisations" in the main menu, the sending and warm-up steps
// "cotisations", and the queued entries on the pending-operations screen.
void enregistrerEpargne(ProviderContainer& container);
