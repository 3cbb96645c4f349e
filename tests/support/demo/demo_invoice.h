#pragma once

class DemoApi;

// The invoice mentions of both demo shops: RCCM, tax regime, 19,25 % VAT, the city and the signatory.
void installDemoInvoice(DemoApi& demo);
