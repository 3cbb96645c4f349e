#pragma once

#include "core/providers/provider_container.h"

// "Bilans du mois" in the main menu's sheet, and the warm-up read of the list of months.
void enregistrerLesBilansDuMois(ProviderContainer& container);
