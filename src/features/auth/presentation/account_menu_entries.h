#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class RegistreDuMenu;

// Puts the account's entries in the main menu ("Changer mon mot de passe", "Déconnecter tous les appareils")
// and the sign-out that the shop's home offers.
void enregistrerEntreesDuCompte(RegistreDuMenu& registre);

// Signs out on this device (the local purge included), then shows the sign-in screen alone.
QCoro::Task<> seDeconnecter(ProviderContainer& container, QPointer<QWidget> from);

// Asks, then closes every session of the user on the server, this one included; on success signs out
// here too. A failure leaves this device signed in and says so in a snack bar.
QCoro::Task<> deconnecterTousLesAppareils(ProviderContainer& container, QPointer<QWidget> menu);
