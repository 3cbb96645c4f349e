#include "features/sales/presentation/cash_session_menu_entry.h"

#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerCaisse(ProviderContainer& container)
{
    enregistrerSynchronisationDeCaisse(container);
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Caisse du jour"), [](const ContexteDuMenu& c) {
            const Shop shop = c.shop.value<Shop>();
            return new CashSessionScreen(*c.container, shop.id, shop.currency);
        });
}
