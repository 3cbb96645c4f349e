/*
 * Signs the user out, either on this device or everywhere, and hands both flows to the main menu's
 * registry. The flows are coroutines that hold the calling widget through a QPointer, because that
 * widget can be destroyed while they wait. They share one ending, a helper that swaps the whole
 * navigation stack for a sign-in screen. A failed local sign-out is logged and does not stop that
 * ending.
 */
#include "features/auth/presentation/account_menu_entries.h"

#include "core/network/http_error.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/change_password_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/texte_d_echec.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"

#include <QDebug>

namespace {

void montrerConnexionSeule(ProviderContainer& container, const QPointer<QWidget>& from)
{
    if (Navigator* navigator = from ? Navigator::of(from) : nullptr)
        navigator->replaceAll(new LoginScreen(container));
}

} // namespace

QCoro::Task<> seDeconnecter(ProviderContainer& container, QPointer<QWidget> from)
{
    auto signingOut = failureOfAction(container.read(authRepositoryProvider).logout());
    if ((co_await std::move(signingOut)).failure)
        qWarning() << "Déconnexion locale incomplète.";
    montrerConnexionSeule(container, from);
}

QCoro::Task<> deconnecterTousLesAppareils(ProviderContainer& container, QPointer<QWidget> menu)
{
    auto asking = confirmerDansDialogue(menu, QStringLiteral("Déconnecter tous les appareils ?"),
        QStringLiteral(
            "Toutes les sessions actives, y compris celle-ci, seront fermées. Vous devrez vous reconnecter."),
        QStringLiteral("Annuler"), QStringLiteral("Déconnecter tout"));
    // The menu can vanish while the dialog is open, so it is tested again before anything is sent:
    // a confirmed dialog without its menu does nothing.
    if (!(co_await std::move(asking)) || !menu)
        co_return;
    auto closing = failureOfAction(container.read(authRepositoryProvider).logoutAllDevices());
    const std::exception_ptr failure = (co_await std::move(closing)).failure;
    if (failure) {
        QString text = QStringLiteral("Impossible de déconnecter les autres appareils. Réessayez.");
        // Rethrowing is how the type held by the exception_ptr is found. An HttpError without a
        // response changes the text; one with a response, or another exception, keeps the general
        // text.
        try {
            std::rethrow_exception(failure);
        } catch (const HttpError& error) {
            if (!error.hasResponse())
                text = serveurInjoignable;
        } catch (...) {
        }
        if (Navigator* navigator = menu ? Navigator::of(menu) : nullptr)
            navigator->showSnackBar({ text, {}, {}, 4000, true });
        // Returning here skips the local logout below, which is why the server call comes first.
        co_return;
    }
    auto signingOut = failureOfAction(container.read(authRepositoryProvider).logout());
    if ((co_await std::move(signingOut)).failure)
        qWarning() << "Déconnexion locale incomplète après la fermeture des sessions.";
    montrerConnexionSeule(container, menu);
}

void enregistrerEntreesDuCompte(RegistreDuMenu& registre)
{
    registre.enregistrerEcran(QStringLiteral("Changer mon mot de passe"),
        [](const ContexteDuMenu& c) { return new ChangePasswordScreen(*c.container); });
    // c ends with the lambda, but the coroutine keeps what it needs: its own QPointer and a
    // reference to the container, which must outlive it.
    registre.enregistrerFlux(QStringLiteral("Déconnecter tous les appareils"),
        [](ContexteDuMenu c, QPointer<QWidget> menu) { return deconnecterTousLesAppareils(*c.container, menu); });
    registre.seDeconnecter
        = [](ProviderContainer& container, QPointer<QWidget> from) { return seDeconnecter(container, from); };
}
