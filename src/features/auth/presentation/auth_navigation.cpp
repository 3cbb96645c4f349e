/*
 * Carries a sign-in or sign-up from the form to what follows it: push registration and, for the
 * sign-in screen, the shop switcher. Both destinations come from a shared AuthNavigation read from
 * the container, whose functions may be unset. A form's request passes through two layers, one
 * that turns its failure into text and one that drives the form's busy state and error line.
 */
#include "features/auth/presentation/auth_navigation.h"

#include "features/auth/presentation/texte_d_echec.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QDebug>

// Both functions start empty, so readers test them first: calling an empty std::function throws
// std::bad_function_call.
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
    // The switcher is built once a navigator is known, so no widget is created without someone to
    // receive it.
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
    auto envoi = failureOfAction(std::move(requete));
    const std::exception_ptr failure = (co_await std::move(envoi)).failure;
    if (!failure) {
        demarrerLesNotifications(container);
        co_return std::nullopt;
    }
    co_return texteDEchec(failure, { refus, erreurInattendue, /*panneNEstPasUnRefus=*/true });
}

QCoro::Task<bool> ouvrirLaSessionDuFormulaire(QWidget* ecran, std::function<void(bool)> occupe,
    std::function<void(const QString&)> erreur, ProviderContainer& container, QCoro::Task<> requete, QString refus)
{
    const ScreenGuard guard(ecran);
    occupe(true);
    erreur({});
    auto ouverture = ouvrirLaSession(container, std::move(requete), std::move(refus));
    const std::optional<QString> echec = co_await guard(ouverture);
    // The busy state ends on success as well as on failure, before the error is shown or the
    // caller navigates. The callbacks may capture the screen, hence the guarded await above.
    occupe(false);
    if (echec) {
        erreur(*echec);
        co_return false;
    }
    co_return true;
}
