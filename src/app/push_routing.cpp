#include "app/push_routing.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/push/push_notification_service.h"
#include "features/dashboard/domain/demande_ouverture_bilan.h"
#include "features/inventory/domain/demande_ouverture_mouvements.h"

void routerMessageOuvert(ProviderContainer& container, const QVariantMap& data)
{
    if (auto bilan = DemandeOuvertureBilan::depuisDonnees(data)) {
        container.set(ouvertureBilanProvider, bilan);
        return;
    }
    if (auto mouvements = DemandeOuvertureMouvements::depuisDonnees(data))
        container.set(ouvertureMouvementsProvider, mouvements);
}

void routerMessageAuPremierPlan(ProviderContainer& container, const QString& title, const QString& body,
                                const QVariantMap& data)
{
    if (auto bilan = DemandeOuvertureBilan::depuisDonnees(data)) {
        container.set(bilanRecuAuPremierPlanProvider, std::optional<BilanRecu>(BilanRecu{title, *bilan}));
        return;
    }
    auto mouvements = DemandeOuvertureMouvements::depuisDonnees(data);
    if (mouvements && !body.isEmpty())
        container.set(alerteStockRecueProvider, std::optional<AlerteStockRecue>(AlerteStockRecue{body, *mouvements}));
}

const Provider<PushMessaging> pushMessagingProvider("pushMessagingProvider", [](ProviderContainer&) {
    return std::make_unique<DesktopPushMessaging>();
});

const Provider<PushNotificationService> pushNotificationServiceProvider(
    "pushNotificationServiceProvider", [](ProviderContainer& c) {
        ProviderContainer* container = &c;
        return std::make_unique<PushNotificationService>(
            c.read(apiClientProvider), c.read(pushMessagingProvider), clockOf(c),
            [container](const QVariantMap& data) { routerMessageOuvert(*container, data); },
            [container](const QString& title, const QString& body, const QVariantMap& data) {
                routerMessageAuPremierPlan(*container, title, body, data);
            });
    });
