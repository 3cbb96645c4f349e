/*
 * Collects an e-mail or phone number, asks for a reset code and moves on to the reset screen. The
 * base page checks the field, runs request(), and calls succeeded() when no exception came out.
 * The identifier travels between those two steps in m_sentFor.
 */
#include "features/auth/presentation/forgot_password_screen.h"

#include "core/validation/form_rules.h"
#include "design/app_theme.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container, QWidget* parent)
    : PasswordFormPage(container, QStringLiteral("Mot de passe oublié"), QStringLiteral("Envoyer le code"),
        QStringLiteral("Impossible d'envoyer le code. Vérifiez votre connexion et réessayez."), parent),
      m_identifier(new TextFormField(QStringLiteral("E-mail ou téléphone")))
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    addToForm(styledLabel(QStringLiteral("Entrez votre e-mail ou votre téléphone : si un compte existe, un code de "
                                         "réinitialisation vous sera envoyé."),
        TextRole::bodyMedium));
    m_identifier->setObjectName(QStringLiteral("forgotIdentifierField"));
    m_identifier->setValidator(erreurChampObligatoire);
    addToForm(m_identifier);
    onReturn(m_identifier, nullptr);
}

QCoro::Task<> ForgotPasswordScreen::request()
{
    const ScreenGuard guard(this);
    const QString identifier = m_identifier->text().trimmed();
    // Kept because the field stays editable during the request: the next screen must get the
    // identifier the code was asked for, not a later edit.
    m_sentFor = identifier;
    auto asking = m_container.read(authRepositoryProvider).requestPasswordReset(identifier);
    co_await guard(asking);
}

QCoro::Task<> ForgotPasswordScreen::succeeded()
{
    // Pushed on top rather than replacing, so this page remains beneath and a new code can be
    // requested from it.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ResetPasswordScreen(m_container, m_sentFor));
    co_return;
}

#include "moc_forgot_password_screen.cpp"
