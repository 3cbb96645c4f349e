#pragma once

class DemoApi;

// The till sessions of the demo shops (one a day in "shop-demo-1", today's open), opened and closed by the device,
// each with its report worked out from what happened while it was open.
void installDemoTill(DemoApi& demo);
