#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/data/auth_repository.h"

// Push is wired in by the application, which owns the push service.
extern const Provider<AuthRepository> authRepositoryProvider;
