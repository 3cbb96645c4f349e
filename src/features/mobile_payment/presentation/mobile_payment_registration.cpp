#include "features/mobile_payment/presentation/mobile_payment_registration.h"

#include "features/mobile_payment/presentation/mobile_payment_settings_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerPaiementMobile(ProviderContainer& container)
{
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerEcran(QStringLiteral("Paiement mobile"),
        [](const ContexteDuMenu& c) { return new MobilePaymentSettingsScreen(*c.container, c.shop.value<Shop>()); });
}
