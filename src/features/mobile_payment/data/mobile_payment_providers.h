#pragma once

#include "core/providers/provider_container.h"
#include "features/mobile_payment/data/mobile_payment_repository.h"

extern const Provider<MobilePaymentRepository> mobilePaymentRepositoryProvider;
