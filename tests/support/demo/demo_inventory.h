#pragma once

class DemoApi;

// The two demo shops' stock: the catalogue's stock and its movement history (sales, deliveries, losses, counts,
// transfers), stock movements and counts received from the device, low stock, the serial units of the gas
// bottles, and transfers between the shops.
void installDemoInventory(DemoApi& demo);
