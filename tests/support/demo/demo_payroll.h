#pragma once

class DemoApi;

// The demo shops' pay of any month: one payslip paid, one established then changed, one still to establish,
// a salary expense attached to nobody; the manager's own payslips; establishing and paying change the month.
void installDemoPayroll(DemoApi& demo);
