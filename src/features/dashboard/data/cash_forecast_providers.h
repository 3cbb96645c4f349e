#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/data/cash_forecast_repository.h"

extern const Provider<CashForecastRepository> cashForecastRepositoryProvider;

// The warmer's "argent dans 30 jours" read, so that the forecast can be read offline later.
void enregistrerLePrechauffageDeLaPrevision(ProviderContainer& container);
