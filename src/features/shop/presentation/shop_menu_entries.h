#pragma once

class RegistreDuMenu;

// Puts the shop's setting screens in the main menu: "Mes rayons", "Ticket de caisse" and
// "Délais d'annulation et de retour".
void enregistrerEcransDeBoutique(RegistreDuMenu& registre);
