#pragma once

class DemoApi;

// The evening summaries of the demo: "Boutique Akwa" has yesterday's, with a till short beyond the alert
// threshold and things to do, and its settings; the other shop has none yet.
void installDemoEveningSummary(DemoApi& demo);
