/*
 * Builds the AuthRepository from the container's services. It is lent the container's shop and
 * catalogue repositories, so a sign-out purges those instances and not private ones; push stays
 * null here.
 */
#include "features/auth/data/auth_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/shop/data/shop_providers.h"

const Provider<AuthRepository> authRepositoryProvider("authRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<AuthRepository>(c.read(apiClientProvider), c.read(sessionStoreProvider),
        &c.read(shopRepositoryProvider), &c.read(catalogRepositoryProvider), nullptr, DatabaseHelper::instance(),
        clockOf(c));
});
