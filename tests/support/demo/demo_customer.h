#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class DemoApi;

// The demo shops' customers, whose balances and due dates are their credit sales still owed, and the routes
// that read and change them (list, creation, edit, deactivation, other shops, receivables, due reminders,
// repayments).
void installDemoCustomer(DemoApi& demo);

// "Argent dehors": what the shop's active customers owe, by customer and by age.
QJsonObject demoReceivables(DemoApi& demo, const QString& shopId);
// "Relances": the credit sales past due or due within 14 days.
QJsonArray demoDueReminders(DemoApi& demo, const QString& shopId);
