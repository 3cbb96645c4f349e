#pragma once

#include <QJsonArray>
#include <QString>

class DemoApi;

// The staff's attendance and salary advances of the demo shops, and the sign-in of the demo's shop manager
// ("brice@zelvora.test", "Brice2026!") and employee ("+237677112233", "Jean2026!").
void installDemoStaff(DemoApi& demo);

// The salary advances of a shop's month ("yyyy-MM"), made the first time the month is read.
QJsonArray& demoAdvances(DemoApi& demo, const QString& shopId, const QString& month);
