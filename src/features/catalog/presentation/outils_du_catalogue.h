#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QStringList>

// The names of a shop's products, active and deactivated, from the local catalogue (empty on failure).
struct NomsDuCatalogue
{
    QStringList actifs;
    QStringList desactives;
};
QCoro::Task<NomsDuCatalogue> lireLesNomsDuCatalogue(ProviderContainer& container, QString shopId);

// Whether this user is offered weight pricing for the shop: switched on on this device, and not an employee.
QCoro::Task<bool> prixAuPoidsOffert(ProviderContainer& container, QString shopId);

// Registers the import, price labels, shelf signs and suggested products as screens other features open:
// "import-produits", "etiquettes-prix", "panneaux-rayons", "produits-suggeres", each with {"shop": Shop}.
void enregistrerLesOutilsDuCatalogue(ProviderContainer& container);
