/*
 * Binds the home's route name to a factory that builds a DashboardScreen from a map of arguments.
 */
#include "features/dashboard/presentation/dashboard_registration.h"

#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerLAccueil(ProviderContainer& container)
{
    container.read(registreDuMenuProvider)
        .enregistrerEcranLie(QString::fromLatin1(CadreDAccueil::routeName),
            [](ProviderContainer& c, const QVariantMap& argument) -> QWidget* {
                const QVariant shop = argument.value(QStringLiteral("shop"));
                // A missing or differently typed "shop" entry gives nullopt, which makes the
                // screen show all shops together.
                return new DashboardScreen(
                    c, shop.canConvert<Shop>() ? std::optional<Shop>(shop.value<Shop>()) : std::nullopt);
            });
}
