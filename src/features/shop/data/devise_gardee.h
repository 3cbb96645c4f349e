#pragma once

#include <QCoroTask>
#include <QString>

class DatabaseHelper;

// The shop's currency as the device keeps it: "XAF" when the device does not know the shop, keeps no
// currency for it or cannot be read.
QCoro::Task<QString> deviseGardeeDeLaBoutique(DatabaseHelper& database, QString shopId);
