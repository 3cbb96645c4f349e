/*
 * Turns the data of a push message into a request and stores it in a provider, where the listeners
 * of QuarnetApp pick it up. An opened message asks for a screen, while one received in the
 * foreground becomes a notice first. Data that fits neither kind of request is dropped.
 */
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

void routerMessageAuPremierPlan(
    ProviderContainer& container, const QString& title, const QString& body, const QVariantMap& data)
{
    if (auto bilan = DemandeOuvertureBilan::depuisDonnees(data)) {
        container.set(bilanRecuAuPremierPlanProvider, std::optional<BilanRecu>(BilanRecu { title, *bilan }));
        return;
    }
    auto mouvements = DemandeOuvertureMouvements::depuisDonnees(data);
    // The body is the whole text of the stock notice, so an empty one gives no notice. An empty
    // evening-summary title is let through because QuarnetApp has a default text for it.
    if (mouvements && !body.isEmpty())
        container.set(
            alerteStockRecueProvider, std::optional<AlerteStockRecue>(AlerteStockRecue { body, *mouvements }));
}

void installPushRouting(ProviderContainer& container)
{
    ProviderContainer* c = &container;
    PushRoutes& routes = container.read(pushRoutesProvider);
    routes.opened = [c](const QVariantMap& data) { routerMessageOuvert(*c, data); };
    routes.foreground = [c](const QString& title, const QString& body, const QVariantMap& data) {
        routerMessageAuPremierPlan(*c, title, body, data);
    };
}
