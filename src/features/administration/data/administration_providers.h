/*
 * Declares the provider that hands out the staff repository.
 */
#pragma once

#include "core/providers/provider_container.h"

class UserManagementRepository;

extern const Provider<UserManagementRepository> userManagementRepositoryProvider;
