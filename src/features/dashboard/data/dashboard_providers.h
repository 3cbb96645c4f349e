/*
 * Declares the provider through which other code reads the dashboard repository.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/data/dashboard_repository.h"

extern const Provider<DashboardRepository> dashboardRepositoryProvider;
