#pragma once

class ProviderContainer;

// "Caisse du jour" in the main menu, and the till's sending and reconciliation passes.
void enregistrerCaisse(ProviderContainer& container);
