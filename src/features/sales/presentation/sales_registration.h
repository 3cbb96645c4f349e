#pragma once

class ProviderContainer;

// Selling's place in the application: the sales' sending pass and the warm-up of the history's first page.
void enregistrerVentes(ProviderContainer& container);
