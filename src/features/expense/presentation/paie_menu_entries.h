#pragma once

class ProviderContainer;

// "Paie" and "Mes fiches de paie" in the main menu.
void enregistrerLaPaie(ProviderContainer& container);
