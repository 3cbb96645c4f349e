#pragma once

#include <QJsonObject>
#include <QString>

class DemoApi;

// The monthly statements of "Boutique Akwa": four months newest first (January a loss), a full February
// (every optional section, nine sellers with one unattributed, late arrivals), two plain months, and
// November answered 404. The other shop has none yet.
void installDemoMonthlyStatements(DemoApi& demo);

// February 2026 of "Boutique Akwa", with every section filled.
QJsonObject bilanMensuelDeDemo();
// A month with only the main figures: no cash movement, nothing to watch, no supplier, no seller.
QJsonObject bilanMensuelSimpleDeDemo(const QString& month, const QString& label, double revenue, double profit);
