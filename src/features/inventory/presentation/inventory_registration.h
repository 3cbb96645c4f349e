#pragma once

class ProviderContainer;

// Wires the stock into the application: its sending step "stock" in the coordinator.
void enregistrerLeStock(ProviderContainer& container);
