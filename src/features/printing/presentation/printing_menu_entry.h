#pragma once

class RegistreDuMenu;

// "Imprimante de ticket" in the main menu.
void enregistrerImprimante(RegistreDuMenu& registre);
