/*
 * Supplies the fields, the request and the aftermath of a password change, while the base page
 * runs them in order: validation, request(), then succeeded() if nothing was thrown. The aftermath
 * signs out locally and swaps the whole stack for a sign-in screen. The page stays busy through
 * that sign-out, since the base class clears the flag after succeeded() ends.
 */
#include "features/auth/presentation/change_password_screen.h"

#include "core/validation/form_rules.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/texte_d_echec.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/screen_guard.h"

#include <QDebug>

ChangePasswordScreen::ChangePasswordScreen(ProviderContainer& container, QWidget* parent)
    : PasswordFormPage(container, QStringLiteral("Changer mon mot de passe"), QStringLiteral("Changer le mot de passe"),
        QStringLiteral("Impossible de changer le mot de passe. Vérifiez votre connexion et réessayez."), parent),
      m_current(new PasswordField(QStringLiteral("Mot de passe actuel"), erreurMotDePasseObligatoire)),
      m_password(
          new PasswordField(QStringLiteral("Nouveau mot de passe (8 caractères minimum)"), erreurNouveauMotDePasse)),
      m_confirmation(new PasswordField(QStringLiteral("Confirmer le nouveau mot de passe")))
{
    setObjectName(QStringLiteral("changePasswordScreen"));
    m_current->setObjectName(QStringLiteral("changeCurrentField"));
    m_password->setObjectName(QStringLiteral("changeNewField"));
    m_confirmation->setObjectName(QStringLiteral("changeConfirmField"));
    // The new password is read when the validator runs, not when it is set, so a later edit of
    // that field counts at the next check.
    m_confirmation->setValidator([this](const QString& text) { return erreurConfirmation(text, m_password->text()); });
    addToForm(m_current);
    addToForm(m_password);
    addToForm(m_confirmation);
    onReturn(m_current, m_password);
    onReturn(m_password, m_confirmation);
    onReturn(m_confirmation, nullptr);
}

QCoro::Task<> ChangePasswordScreen::request()
{
    const ScreenGuard guard(this);
    // Both passwords go out exactly as typed, without trimming. An exception passes through to
    // send(), which shows it in the action bar.
    auto changing = m_container.read(authRepositoryProvider).changePassword(m_current->text(), m_password->text());
    co_await guard(changing);
}

QCoro::Task<> ChangePasswordScreen::succeeded()
{
    const ScreenGuard guard(this);
    ProviderContainer& container = m_container;
    // Shown twice: now, while the sign-out is still to run, and again over the sign-in screen.
    const SnackBar done { QStringLiteral("Mot de passe changé. Reconnectez-vous avec votre nouveau mot de passe."), {},
        {}, 4000, false };
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar(done);
    // The server has taken the new password: a failed local sign-out must not report the change as failed.
    auto signingOut = failureOfAction(container.read(authRepositoryProvider).logout());
    if ((co_await guard(signingOut)).failure)
        qWarning() << "Déconnexion locale incomplète après le changement de mot de passe.";
    if (Navigator* navigator = Navigator::of(this)) {
        // This screen leaves the stack here, so what follows uses the locals navigator and done
        // rather than members.
        navigator->replaceAll(new LoginScreen(container));
        // The sign-in screen keeps the message in view: emptying the stack takes the snack bar away.
        navigator->showSnackBar(done);
    }
}

#include "moc_change_password_screen.cpp"
