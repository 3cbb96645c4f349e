#pragma once

#include "core/providers/provider_container.h"
#include "core/session/droits.h"

#include <QCoroTask>
#include <functional>

class QWidget;

// Reads the signed-in user's rights for `screen`, then hands them to `apply` unless the screen is gone by then.
QCoro::Task<> lireLesDroitsDeLEcran(
    QWidget* screen, ProviderContainer& container, std::function<void(const Droits&)> apply);
