#pragma once

class ProviderContainer;

// Wires the suppliers into the application: the "Fournisseurs" entry of the main menu, sending and warm-up
// steps, and the detail lines of their queued operations on the pending-operations screen.
void installerLesFournisseurs(ProviderContainer& container);
