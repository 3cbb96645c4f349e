#include "features/sales/presentation/layaway_registration.h"

#include "features/sales/data/layaway_providers.h"
#include "features/sales/presentation/layaway_list_screen.h"
#include "features/shop/presentation/create_shop_screen.h" // Shop in a QVariant
#include "shared/widgets/menu_principal.h"

void enregistrerEpargnesClients(ProviderContainer& container)
{
    enregistrerSynchronisationDesEpargnes(container);
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Épargnes clients"),
            [](const ContexteDuMenu& c) { return new LayawayListScreen(*c.container, c.shop.value<Shop>()); });
}
