#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/data/customer_repository.h"

extern const Provider<CustomerRepository> customerRepositoryProvider;
