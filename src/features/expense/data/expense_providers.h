#pragma once

#include "core/providers/provider_container.h"
#include "features/expense/data/expense_repository.h"
#include "features/expense/data/recurring_expense_repository.h"

extern const Provider<ExpenseRepository> expenseRepositoryProvider;
extern const Provider<RecurringExpenseRepository> recurringExpenseRepositoryProvider;

// The coordinator's "dépense" step and the warmer's "dépenses" and "dépenses récurrentes" reads.
void enregistrerLesEtapesDesDepenses(ProviderContainer& container);
