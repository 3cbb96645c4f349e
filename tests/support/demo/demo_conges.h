#pragma once

class DemoApi;

// The demo shops' commissions of any month and the year's leave, with a request waiting, one refused with a
// reason and one cancelled; the leave actions change that year.
void installDemoCongesEtCommissions(DemoApi& demo);
