#pragma once

#include "core/providers/provider_container.h"

// The layaways: their sending and warm-up steps and the "Épargnes clients" entry of the main menu.
void enregistrerEpargnesClients(ProviderContainer& container);
