/*
 * Builds the shop repository from the container's API client, session store and clock, together
 * with the shared database helper instance.
 */
#include "features/shop/data/shop_providers.h"

#include "core/providers/core_providers.h"

const Provider<ShopRepository> shopRepositoryProvider("shopRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<ShopRepository>(
        c.read(apiClientProvider), c.read(sessionStoreProvider), DatabaseHelper::instance(), clockOf(c));
});
