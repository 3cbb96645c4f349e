#pragma once

class DemoApi;

// The demo shops' suppliers with their orders, receptions, invoices and payments, and the supplier routes
// (client identifiers echoed in every answer and accepted in place of the server's in paths).
void installDemoSupplier(DemoApi& demo);
