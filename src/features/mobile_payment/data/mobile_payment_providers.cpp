#include "features/mobile_payment/data/mobile_payment_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<MobilePaymentRepository> mobilePaymentRepositoryProvider(
    "mobilePaymentRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<MobilePaymentRepository>(
            c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c));
    });
