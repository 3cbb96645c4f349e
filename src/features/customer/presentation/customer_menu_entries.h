#pragma once

class ProviderContainer;

// Wires the customers into the application: the "Clients" section of the main menu, "Relances" and "Argent
// dehors" in its sheet, the customer's file as the linked screen "fiche-client", and their synchronisation
// (enregistrerLaSynchronisationDesClients).
void enregistrerClients(ProviderContainer& container);
