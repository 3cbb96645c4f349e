/*
 * Declares the provider through which screens reach the advice repository.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/advice/data/advice_repository.h"

extern const Provider<AdviceRepository> adviceRepositoryProvider;
