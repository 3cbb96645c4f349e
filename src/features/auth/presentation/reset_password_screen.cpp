/*
 * Builds a form of three fields (code, new password, confirmation) on a shared password page and
 * fills in that page's two coroutines. The validators read the fields' text at the time they run,
 * and request() sends the same texts with the identifier received at construction. succeeded()
 * then swaps the navigation stack for a sign-in screen and announces the result there.
 */
#include "features/auth/presentation/reset_password_screen.h"

#include "core/validation/form_rules.h"
#include "design/app_theme.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/presentation/login_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {

// An empty result means the code is accepted. The required-field check comes first, so a blank
// field gets its own message rather than the one about six digits.
QString erreurCode(const QString& text)
{
    static const QRegularExpression sixChiffres(QStringLiteral("^[0-9]{6}$"));
    if (const QString error = erreurChampObligatoire(text); !error.isEmpty())
        return error;
    // Trimming comes before the match: "12345 " fills the six characters the field allows but
    // leaves five digits, and is refused.
    return sixChiffres.match(text.trimmed()).hasMatch() ? QString()
                                                        : QStringLiteral("Le code doit contenir exactement 6 chiffres");
}

} // namespace

ResetPasswordScreen::ResetPasswordScreen(ProviderContainer& container, const QString& identifier, QWidget* parent)
    : PasswordFormPage(container, QStringLiteral("Entrer le code"), QStringLiteral("Réinitialiser le mot de passe"),
        QStringLiteral("Impossible de réinitialiser le mot de passe. Vérifiez votre connexion et réessayez."), parent),
      m_identifier(identifier),
      m_code(new TextFormField(QStringLiteral("Code à 6 chiffres"))),
      m_password(
          new PasswordField(QStringLiteral("Nouveau mot de passe (8 caractères minimum)"), erreurNouveauMotDePasse)),
      m_confirmation(new PasswordField(QStringLiteral("Confirmer le nouveau mot de passe")))
{
    setObjectName(QStringLiteral("resetPasswordScreen"));
    addToForm(styledLabel(QStringLiteral("Si un compte existe pour ") + identifier
            + QStringLiteral(", un code à 6 chiffres a été envoyé. Entrez-le ci-dessous avec votre nouveau mot de "
                             "passe."),
        TextRole::bodyMedium));
    m_code->setObjectName(QStringLiteral("resetCodeField"));
    m_code->edit()->setMaxLength(6);
    // The hint only suggests a keypad to virtual keyboards; letters can still be typed, so the
    // validator remains the real check.
    m_code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setValidator(erreurCode);
    m_password->setObjectName(QStringLiteral("resetPasswordField"));
    m_confirmation->setObjectName(QStringLiteral("resetConfirmField"));
    // Captures the screen rather than the password's text, so the comparison uses what the
    // password field holds when the check runs.
    m_confirmation->setValidator([this](const QString& text) { return erreurConfirmation(text, m_password->text()); });
    addToForm(m_code);
    addToForm(m_password);
    addToForm(m_confirmation);
    // Chains the fields in form order; the confirmation is last and has no next field to name.
    onReturn(m_code, m_password);
    onReturn(m_password, m_confirmation);
    onReturn(m_confirmation, nullptr);
}

QCoro::Task<> ResetPasswordScreen::request()
{
    const ScreenGuard guard(this);
    // The code is trimmed as in its validator, so what was checked is what is sent. The password
    // goes as typed, since its spaces count.
    auto resetting = m_container.read(authRepositoryProvider)
                         .resetPasswordWithCode(m_code->text().trimmed(), m_identifier, m_password->text());
    co_await guard(resetting);
}

QCoro::Task<> ResetPasswordScreen::succeeded()
{
    // Without a navigator above this screen, nothing is replaced or shown and the coroutine simply
    // ends.
    if (Navigator* navigator = Navigator::of(this)) {
        // The whole stack goes: back from the sign-in screen never returns to the reset screens.
        navigator->replaceAll(new LoginScreen(m_container));
        SnackBar snackBar;
        snackBar.message = QStringLiteral("Mot de passe réinitialisé. Connectez-vous avec votre nouveau mot de passe.");
        snackBar.durationMs = 4000;
        // Goes through the local pointer: once the stack is replaced, no member of this screen is
        // used again.
        navigator->showSnackBar(snackBar);
    }
    co_return;
}

#include "moc_reset_password_screen.cpp"
