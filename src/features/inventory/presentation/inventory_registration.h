#pragma once

#include "core/providers/provider_container.h"

#include <QVariant>

class Navigator;

// Wires the stock into the application: its sending step "stock" in the coordinator, the main menu's
// "Stock" section and the stock screens other features open by name ("stock", "stock-produit",
// "mouvements-stock").
void enregistrerLeStock(ProviderContainer& container);

// Opens the stock movements a push message asks for (a DemandeOuvertureMouvements in `request`).
void ouvrirMouvementsDeStock(ProviderContainer& container, Navigator* navigator, QVariant request);
