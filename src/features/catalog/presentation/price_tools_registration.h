#pragma once

#include "core/providers/provider_container.h"

// Product creation and the price tools, opened by name: "ajout-produit" {"shop", optional "initialBarcode"},
// "changer-les-prix" and "tarifs-au-poids" {"shop"}, "poids-et-tarif" {"shop", "productId", optional
// "variantId"}; and the "Prix au poids" entry of the "Plus" sheet.
void enregistrerCreationEtPrix(ProviderContainer& container);
