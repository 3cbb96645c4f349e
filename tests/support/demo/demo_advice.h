#pragma once

class DemoApi;

// The advice of the demo shops, worked out from their stock, batches, sales, customers' debts and supplier
// invoices: what is out or running out, expiring, asleep on the shelf, owed late, and the month's and week's
// sales against the period before.
void installDemoAdvice(DemoApi& demo);
