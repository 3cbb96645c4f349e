#pragma once

#include "core/providers/provider_container.h"

// The catalogue's entry in the "Plus" sheet and the screens other features open by name: "catalogue"
// {"shop"}, "fiche-produit", "declinaisons-produit", "morceaux-produit" and "lots-produit" {"shop",
// "productId" or "product"}.
void enregistrerEcransDuCatalogue(ProviderContainer& container);
