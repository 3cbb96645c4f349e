#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The names of a shop's products, active and deactivated.
struct NomsDuCatalogue
{
    QStringList actifs;
    QStringList desactives;
};
// From the local catalogue; none when it cannot be read.
QCoro::Task<std::optional<NomsDuCatalogue>> lireLesNomsDuCatalogue(ProviderContainer& container, QString shopId);
// The names a route argument hands over under "activeNames" and "inactiveNames"; none unless both are there.
std::optional<NomsDuCatalogue> nomsDeLArgument(const QVariantMap& argument);

// Whether this user is offered weight pricing for the shop: switched on on this device, and not an employee.
QCoro::Task<bool> prixAuPoidsOffert(ProviderContainer& container, QString shopId);

// Registers the import, price labels, shelf signs and suggested products as screens other features open:
// "import-produits", "etiquettes-prix", "panneaux-rayons", "produits-suggeres", each with {"shop": Shop}; the
// import and the suggestions also take the catalogue's names when the caller knows them.
void enregistrerLesOutilsDuCatalogue(ProviderContainer& container);
