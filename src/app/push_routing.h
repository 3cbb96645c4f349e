#pragma once

#include "core/providers/provider_container.h"

#include <QVariantMap>

// Where push messages go: an evening-summary request first, else a stock-shortfall one.
void routerMessageOuvert(ProviderContainer& container, const QVariantMap& data);
void routerMessageAuPremierPlan(
    ProviderContainer& container, const QString& title, const QString& body, const QVariantMap& data);

// Sends received push messages to the two functions above.
void installPushRouting(ProviderContainer& container);
