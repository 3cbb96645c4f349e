#pragma once

#include <functional>

class ProviderContainer;
class QWidget;
class RelectureAutomatique;

// Keeps a screen of server figures current: `charger` once from the event loop (so that a first load ending
// without a wait is still heard by whoever opened the screen), again while the screen is watched unless
// `occupe` says so (see RelectureAutomatique::pourLEcran), and `relireLaCopie` after every pass of the sync.
// Returns the reloading, started.
RelectureAutomatique* suivreLEcran(QWidget* ecran, ProviderContainer& container, std::function<void()> charger,
    std::function<bool()> occupe, std::function<void()> relireLaCopie);
