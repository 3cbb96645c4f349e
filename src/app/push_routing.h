#pragma once

#include "core/providers/provider_container.h"

#include <QVariantMap>

class PushMessaging;
class PushNotificationService;

// Where push messages go: an evening-summary request first, else a stock-shortfall one.
void routerMessageOuvert(ProviderContainer& container, const QVariantMap& data);
void routerMessageAuPremierPlan(ProviderContainer& container, const QString& title, const QString& body,
                                const QVariantMap& data);

// The platform's push messaging (none on the desktop: every call fails).
extern const Provider<PushMessaging> pushMessagingProvider;
extern const Provider<PushNotificationService> pushNotificationServiceProvider;
