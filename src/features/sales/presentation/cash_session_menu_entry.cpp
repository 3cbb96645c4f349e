/*
 * Registers the till's screens with the main menu and starts by registering its synchronisation.
 * The entries hold factories, so a screen is built only when its factory is called, from the
 * container and shop given at that moment.
 */
#include "features/sales/presentation/cash_session_menu_entry.h"

#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_history_screen.h"
#include "features/sales/presentation/cash_session_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerCaisse(ProviderContainer& container)
{
    enregistrerSynchronisationDeCaisse(container);
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Caisse du jour"), [](const ContexteDuMenu& c) {
            // A variant that holds no Shop yields a default-built one here, so the caller must
            // supply the shop.
            const Shop shop = c.shop.value<Shop>();
            return new CashSessionScreen(*c.container, shop.id, shop.currency);
        });
    // The reports' to-do lines open the till and its history by these names.
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerEcranLie(QStringLiteral("caisse-du-jour"), [](ProviderContainer& c, const QVariantMap& argument) {
        const Shop shop = argument.value(QStringLiteral("shop")).value<Shop>();
        // The cast makes the lambda's deduced return type a plain QWidget pointer instead of the
        // concrete screen's.
        return static_cast<QWidget*>(new CashSessionScreen(c, shop.id, shop.currency));
    });
    menu.enregistrerEcranLie(
        QStringLiteral("historique-caisses"), [](ProviderContainer& c, const QVariantMap& argument) {
            const Shop shop = argument.value(QStringLiteral("shop")).value<Shop>();
            return static_cast<QWidget*>(new CashSessionHistoryScreen(c, shop.id, shop.currency));
        });
}
