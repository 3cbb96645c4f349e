#pragma once

class DemoApi;

// The demo's past, dated from today: the sales of each shop since the first day of the fourth month before
// this one (none on Sundays, today's up to now), the first shop's till of each day, the customers' credit
// sales and what they paid back since, a refund, a cancellation and the mobile money checked. Made over the
// catalogues, customers, expenses, layaways, savings and suppliers the other demo modules hold.
void seedDemoHistory(DemoApi& demo);
