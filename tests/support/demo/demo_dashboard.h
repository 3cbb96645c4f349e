#pragma once

class DemoApi;

// The home's figures: "shop-demo-1" healthy, "shop-demo-2" at 35 with low stock and overdue debts, any other
// shop new and empty, and the view of every shop.
void installDemoDashboard(DemoApi& demo);
