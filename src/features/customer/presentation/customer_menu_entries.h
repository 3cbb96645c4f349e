#pragma once

class ProviderContainer;

// Wires the customers into the application: the "Clients" section of the main menu, "Relances" and "Argent
// dehors" in its sheet, the customer's file as the linked screen "fiche-client", the sending passes of
// the coordinator ("fiche client", "relance") and the cache warmer's reads ("clients", "argent dehors",
// "relances").
void enregistrerClients(ProviderContainer& container);
