#pragma once

class DemoApi;

// The demo shops' sales: the counter's sales priced from the shop's catalogue (kept once per "clientSaleId",
// their stock taken from the shelf), the history with its filters, cancellation, returns, repayments of a credit
// sale, and the shop's sellers.
void installDemoSales(DemoApi& demo);
