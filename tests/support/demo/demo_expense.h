#pragma once

class DemoApi;

// Expenses of the demo shops: a history with a photo, a cancelled and an editable expense, a supplier payment
// and a loss without value; two recurring expenses (one paused); uploads, edits, cancellations and rules.
void installDemoExpense(DemoApi& demo);
