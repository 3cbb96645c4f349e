#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/data/cash_session_repository.h"

extern const Provider<CashSessionRepository> cashSessionRepositoryProvider;

// Registers the till's sending pass ("caisse") and its reconciliation ("caisse (état réel)") with the
// connectivity coordinator.
void enregistrerSynchronisationDeCaisse(ProviderContainer& container);
