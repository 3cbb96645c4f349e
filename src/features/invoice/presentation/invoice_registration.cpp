/*
 * Registers the "Facture" screen with the main menu, as a factory that builds it from the menu
 * context's container and shop.
 */
#include "features/invoice/presentation/invoice_registration.h"

#include "features/invoice/presentation/invoice_settings_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerLaFacture(ProviderContainer& container)
{
    container.read(registreDuMenuProvider).enregistrerEcran(QStringLiteral("Facture"), [](const ContexteDuMenu& c) {
        return new InvoiceSettingsScreen(*c.container, c.shop.value<Shop>());
    });
}
