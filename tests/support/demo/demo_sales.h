#pragma once

class DemoApi;

// The demo shops' sales: a history of recent days, and the sales the counter sends (kept once per
// "clientSaleId"), with cancellation, returns and the sellers.
void installDemoSales(DemoApi& demo);
