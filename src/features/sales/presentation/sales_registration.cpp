#include "features/sales/presentation/sales_registration.h"

#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerVentes(ProviderContainer& container)
{
    enregistrerSynchronisationDesVentes(container);
    // The counter: the home's "Nouvelle vente" and the menu's "Ventes" section.
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    const FabriqueDEcran counter
        = [](const ContexteDuMenu& c) { return new NewSaleScreen(*c.container, c.shop.value<Shop>()); };
    menu.enregistrerEcran(QStringLiteral("Nouvelle vente"), counter);
    menu.enregistrerSection(SectionMenu::ventes, counter);
}
