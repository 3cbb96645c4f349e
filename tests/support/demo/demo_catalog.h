#pragma once

class DemoApi;

// The two demo shops' catalogues (products with barcodes, variants, parts and batches), read-only, and the
// organisation's custom units.
void installDemoCatalog(DemoApi& demo);
