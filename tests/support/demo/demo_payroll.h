#pragma once

class DemoApi;

// The demo shops' pay of any month, its commissions worked out from each employee's sales and its advances from
// the staff's: the manager's payslip paid, the employee's established then changed by an advance, the guard's
// wages attached to nobody; each employee's own payslips; establishing and paying change the month.
void installDemoPayroll(DemoApi& demo);
