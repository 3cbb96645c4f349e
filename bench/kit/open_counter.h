#pragma once

class NewSaleScreen;
class ProviderContainer;
class ScreenHarness;

// The counter of "shop-1" pushed over a first route of `harness`, once its first load is done and what it
// builds after it (the code index, the frequent products) is built.
NewSaleScreen* openCounter(ScreenHarness& harness, ProviderContainer& container);
