#include "features/auth/presentation/auth_navigation.h"

#include "shared/widgets/navigator.h"

#include <QDebug>

const Provider<AuthNavigation> authNavigationProvider(
    "authNavigationProvider", [](ProviderContainer&) { return std::make_unique<AuthNavigation>(); });

void ouvrirLesBoutiques(ProviderContainer& container, QWidget* screen)
{
    const AuthNavigation& navigation = container.read(authNavigationProvider);
    Navigator* navigator = Navigator::of(screen);
    if (!navigator)
        return;
    if (!navigation.shopSwitcher) {
        qWarning() << "Écran des boutiques non raccordé : la connexion reste sur place.";
        return;
    }
    navigator->replace(navigation.shopSwitcher());
}

void demarrerLesNotifications(ProviderContainer& container)
{
    const AuthNavigation& navigation = container.read(authNavigationProvider);
    if (navigation.startPushRegistration)
        navigation.startPushRegistration();
}
