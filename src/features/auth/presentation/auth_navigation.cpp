#include "features/auth/presentation/auth_navigation.h"

#include "features/auth/presentation/texte_d_echec.h"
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

QCoro::Task<std::optional<QString>> ouvrirLaSession(ProviderContainer& container, QCoro::Task<> requete, QString refus)
{
    auto envoi = echecDe(std::move(requete));
    const std::exception_ptr failure = (co_await std::move(envoi)).failure;
    if (!failure) {
        demarrerLesNotifications(container);
        co_return std::nullopt;
    }
    co_return texteDEchec(failure, { refus, erreurInattendue, /*panneNEstPasUnRefus=*/true });
}
