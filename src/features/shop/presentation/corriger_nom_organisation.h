#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;
class ShopRepository;

// The organisation rename action of a screen: asks for the new name ("Nom de votre commerce"), sends it,
// and tells the user how it went. `recharger` reloads what the screen shows of the organisation. Nothing
// is shown, and `recharger` is not called, once the screen is gone.
QCoro::Task<> corrigerNomOrganisation(QWidget* screen, ShopRepository& shops, QString currentName,
    QString organizationId, std::function<void()> recharger);
