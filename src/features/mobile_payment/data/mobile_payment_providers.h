#pragma once

#include "core/providers/provider_container.h"
#include "features/mobile_payment/data/mobile_money_check_repository.h"
#include "features/mobile_payment/data/mobile_payment_repository.h"

extern const Provider<MobilePaymentRepository> mobilePaymentRepositoryProvider;
extern const Provider<MobileMoneyCheckRepository> mobileMoneyCheckRepositoryProvider;

// Registers the check's sending pass ("pointage mobile money") with the connectivity coordinator.
void enregistrerLesEnvoisDuPointage(ProviderContainer& container);
