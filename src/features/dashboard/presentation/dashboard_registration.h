#pragma once

class ProviderContainer;

// The shop's home: the dashboard fills "accueil-boutique" when a shop, or every shop, is opened.
void enregistrerLAccueil(ProviderContainer& container);
