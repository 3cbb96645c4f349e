#pragma once

class RegistreDuMenu;

// Puts the staff administration ("Administration", owners only) in the main menu.
void enregistrerAdministration(RegistreDuMenu& registre);
