#pragma once

#include <QJsonObject>
#include <QString>

class DemoApi;

// The home's figures of every shop, the sales trend and the consolidated view of the shops the user sees,
// worked out from the shops' sales, expenses, stock and debts.
void installDemoDashboard(DemoApi& demo);

// One shop's dashboard as the server answers it.
QJsonObject demoShopDashboard(DemoApi& demo, const QString& shopId);
