#pragma once

class RegistreDuMenu;

// Puts the privacy policy and the terms of use in the main menu.
void enregistrerTextesLegaux(RegistreDuMenu& registre);
