#pragma once

#include "core/providers/provider_container.h"
#include "features/inventory/data/inventory_repository.h"
#include "features/inventory/domain/droit_de_corriger.h"

#include <QString>
#include <optional>

// Each call reads the session again and judges the right with one identity refresh when needed.
extern const Provider<VerificationDuDroitDeCorriger> peutCorrigerLeStockProvider;
extern const Provider<InventoryRepository> inventoryRepositoryProvider;

// What a screen asks before it opens a stock correction: none when the signed-in user may correct stock now,
// otherwise the sentence that tells why not.
QCoro::Task<std::optional<QString>> refusDeCorriger(ProviderContainer& container);

// Puts the stock movements in the coordinator's sending pass, under "stock".
void enregistrerLesEnvoisDeStock(ProviderContainer& container);
// How an unsent stock movement moves the catalogue's stock; declared with the sending too.
void declareStockMovementEffects();
