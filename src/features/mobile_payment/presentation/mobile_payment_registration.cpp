/*
 * Hooks mobile payment into the application: it registers the sending of the reconciliation marks,
 * two main menu entries, and a screen that can be opened by key with arguments.
 */
#include "features/mobile_payment/presentation/mobile_payment_registration.h"

#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/presentation/mobile_money_check_screen.h"
#include "features/mobile_payment/presentation/mobile_payment_settings_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerPaiementMobile(ProviderContainer& container)
{
    enregistrerLesEnvoisDuPointage(container);
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerEcran(QStringLiteral("Paiement mobile"),
        [](const ContexteDuMenu& c) { return new MobilePaymentSettingsScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcran(QStringLiteral("Pointage Mobile Money"),
        [](const ContexteDuMenu& c) { return new MobileMoneyCheckScreen(*c.container, c.shop.value<Shop>()); });
    // The shop comes from the "shop" entry of the arguments. If that entry is absent or of another
    // type, value<Shop>() yields a default-constructed Shop.
    menu.enregistrerEcranLie(
        QStringLiteral("pointage-mobile-money"), [](ProviderContainer& c, const QVariantMap& argument) {
            return static_cast<QWidget*>(
                new MobileMoneyCheckScreen(c, argument.value(QStringLiteral("shop")).value<Shop>()));
        });
}
