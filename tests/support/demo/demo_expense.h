#pragma once

class DemoApi;

// Expenses of the demo shops since their first month (rent, electricity, transport, the guard's wages; this
// month's rent with a photo, one cancelled), their money-out history with the supplier payments and stock
// losses, recurring expenses (one paused); uploads, edits, cancellations and rules.
void installDemoExpense(DemoApi& demo);
