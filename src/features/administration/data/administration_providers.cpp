/*
 * Builds the staff repository from the container's API client and clock, so both come from the
 * container that asks for it.
 */
#include "features/administration/data/administration_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "features/administration/data/user_management_repository.h"

const Provider<UserManagementRepository> userManagementRepositoryProvider(
    "userManagementRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<UserManagementRepository>(c.read(apiClientProvider), clockOf(c));
    });
