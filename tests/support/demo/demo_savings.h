#pragma once

class DemoApi;

// The owner's savings in the demo: two institutions with movements in "Boutique Akwa", none yet in the other
// shop; new entries are accepted (once per clientEntryId) and a movement can be cancelled once.
void installDemoSavings(DemoApi& demo);
