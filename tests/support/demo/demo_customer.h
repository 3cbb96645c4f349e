#pragma once

class DemoApi;

// The demo shops' customers, with balances, credit sales and due dates, and the routes that read and
// change them (list, creation, edit, deactivation, other shops, receivables, due reminders, repayments).
void installDemoCustomer(DemoApi& demo);
