#pragma once

class DemoApi;

// The 30-day cash forecast of the demo shops from today: "Boutique Akwa" holds in the usual case but runs
// short around a supplier invoice if sales drop, with a rent already late and three customers to chase;
// the other shop is comfortable with nothing to pay.
void installDemoCashForecast(DemoApi& demo);
