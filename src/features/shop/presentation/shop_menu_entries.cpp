/*
 * Registers three screen factories under their menu labels; a screen is built only when its
 * factory is called, from the container and shop of the context passed in.
 */
#include "features/shop/presentation/shop_menu_entries.h"

#include "features/shop/presentation/shop_categories_screen.h"
#include "features/shop/presentation/shop_receipt_settings_screen.h"
#include "features/shop/presentation/shop_sale_windows_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerEcransDeBoutique(RegistreDuMenu& registre)
{
    // The context must carry a container and a Shop: value<Shop>() gives a default-constructed
    // Shop when the variant holds something else.
    registre.enregistrerEcran(QStringLiteral("Mes rayons"),
        [](const ContexteDuMenu& c) { return new ShopCategoriesScreen(*c.container, c.shop.value<Shop>().id); });
    registre.enregistrerEcran(QStringLiteral("Ticket de caisse"),
        [](const ContexteDuMenu& c) { return new ShopReceiptSettingsScreen(*c.container, c.shop.value<Shop>()); });
    registre.enregistrerEcran(QStringLiteral("Délais d'annulation et de retour"),
        [](const ContexteDuMenu& c) { return new ShopSaleWindowsScreen(*c.container, c.shop.value<Shop>()); });
}
