#include "features/customer/data/customer_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<CustomerRepository> customerRepositoryProvider("customerRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<CustomerRepository>(
        c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});
