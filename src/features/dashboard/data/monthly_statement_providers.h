#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/data/monthly_statement_repository.h"

extern const Provider<MonthlyStatementRepository> monthlyStatementRepositoryProvider;

// The warm-up step "bilans du mois": the list of months, so that it is on the device before going offline.
void enregistrerLaLectureDesBilansDuMois(ProviderContainer& container);
