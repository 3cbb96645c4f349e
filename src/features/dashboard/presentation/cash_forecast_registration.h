#pragma once

#include "core/providers/provider_container.h"

// Wires the 30-day cash forecast into the application: "Mon argent dans 30 jours" in the main menu and the
// warmer's "argent dans 30 jours" read.
void enregistrerArgentDans30Jours(ProviderContainer& container);
