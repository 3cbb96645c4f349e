#pragma once

class DemoApi;

// Customer layaways in the demo: in "Boutique Akwa" one part-paid, one fully paid and one handed over; the
// other shop has none. Opening, instalments (once per paymentId), hand-over and refund change them.
void installDemoLayaway(DemoApi& demo);
