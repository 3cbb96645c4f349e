#pragma once

class DemoApi;

// The evening summaries of the demo shops, each day's worked out from its sales, tills, cancellations and mobile
// money, and their settings.
void installDemoEveningSummary(DemoApi& demo);
