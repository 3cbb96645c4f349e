/*
 * Declares the provider through which a container hands out the shop repository.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/data/shop_repository.h"

extern const Provider<ShopRepository> shopRepositoryProvider;
