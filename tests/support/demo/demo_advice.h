#pragma once

class DemoApi;

// The advice of the demo shops: "Boutique Akwa" has something in every section (stock out and running out,
// expiring, dormant stock tying up money, late customers and a late supplier invoice) with its month and
// week trend; the other shop has nothing to report.
void installDemoAdvice(DemoApi& demo);
