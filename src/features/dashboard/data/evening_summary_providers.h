/*
 * Declares the provider through which other code reads the evening summary repository.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/data/evening_summary_repository.h"

extern const Provider<EveningSummaryRepository> eveningSummaryRepositoryProvider;
