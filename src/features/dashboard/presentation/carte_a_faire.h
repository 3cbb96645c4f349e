#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/bilan_action.h"
#include "features/shop/domain/shop.h"

#include <QFrame>
#include <optional>

// The screen an action code leads to: the name under which its feature registers it in the main menu's
// registry of linked screens (argument {"shop": Shop}). Codes are compared exactly; unknown codes lead
// nowhere.
std::optional<QString> destinationDeLAction(const QString& code);

// "À faire": a report's action lines, numbered; a line whose screen is registered opens it for the shop.
// An empty list draws nothing.
class CarteAFaire : public QFrame
{
    Q_OBJECT
public:
    CarteAFaire(ProviderContainer& container, QList<BilanAction> actions, Shop shop, QWidget* parent = nullptr);

private:
    QWidget* ligne(int numero, const BilanAction& action);

    ProviderContainer& m_container;
    Shop m_shop;
};
