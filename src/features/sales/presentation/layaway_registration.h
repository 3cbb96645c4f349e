#pragma once

#include "core/providers/provider_container.h"

// The layaways: their sending and warm-up steps, the "Épargnes clients" entry of the main menu, and how the
// customer file reads and opens them.
void enregistrerEpargnesClients(ProviderContainer& container);
