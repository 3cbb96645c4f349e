#pragma once

class DemoApi;

// The 30-day cash forecast of the demo shops: each weekday's sales of the last four weeks, the customers'
// debts weighed by their lateness, the active recurring expenses and the supplier invoices still owed.
void installDemoCashForecast(DemoApi& demo);
