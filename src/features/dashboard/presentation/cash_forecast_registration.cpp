/*
 * Makes the cash forecast screen reachable from the main menu and sets up the forecast's warming.
 */
#include "features/dashboard/presentation/cash_forecast_registration.h"

#include "features/dashboard/data/cash_forecast_providers.h"
#include "features/dashboard/presentation/cash_forecast_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerArgentDans30Jours(ProviderContainer& container)
{
    // The function builds a new screen at each call, from the container and shop it is then given.
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Mon argent dans 30 jours"),
            [](const ContexteDuMenu& c) { return new CashForecastScreen(*c.container, c.shop.value<Shop>()); });
    enregistrerLePrechauffageDeLaPrevision(container);
}
