#pragma once

#include <QJsonObject>
#include <QString>

class DemoApi;

// The monthly statements of the demo shops: the four full months before this one, newest first, each worked
// out from the month's sales, expenses, credit, tills, layaways, suppliers, savings and mobile money.
void installDemoMonthlyStatements(DemoApi& demo);

// Fixtures for the statement's own tests, not what the demo serves: February 2026 of "Boutique Akwa" with every
// section filled (nine sellers with one unattributed, late arrivals)...
QJsonObject bilanMensuelDeDemo();
// ...and a month with only the main figures: no cash movement, nothing to watch, no supplier, no seller.
QJsonObject bilanMensuelSimpleDeDemo(const QString& month, const QString& label, double revenue, double profit);
