#pragma once

#include "features/shop/domain/shop.h"

class ProviderContainer;
class QWidget;

// Wires the expenses into the application: "Sorties d'argent" in the main menu, the coordinator's sending
// step, the warmer's reads and the line of "EXPENSE_RECORDED" on the pending-operations screen.
void installerLesDepenses(ProviderContainer& container);

// The money-out history of a shop, as the main menu and the dashboard's health action open it.
QWidget* ecranDesSortiesDArgent(ProviderContainer& container, const Shop& shop);
