#pragma once

#include "shared/widgets/business_sector_field.h"

class ShopRepository;

// The loader of a business-sector field: the server's sectors through the shop repository.
BusinessSectorField::Loader chargeurDeSecteurs(ShopRepository& shops);
