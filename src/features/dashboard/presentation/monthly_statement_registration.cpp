/*
 * Registers a "Bilans du mois" entry whose factory builds the screen from the menu context's
 * container and shop, then sets up the reading of the months with the same container.
 */
#include "features/dashboard/presentation/monthly_statement_registration.h"

#include "features/dashboard/data/monthly_statement_providers.h"
#include "features/dashboard/presentation/monthly_statements_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerLesBilansDuMois(ProviderContainer& container)
{
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Bilans du mois"),
            [](const ContexteDuMenu& c) { return new MonthlyStatementsScreen(*c.container, c.shop.value<Shop>()); });
    enregistrerLaLectureDesBilansDuMois(container);
}
