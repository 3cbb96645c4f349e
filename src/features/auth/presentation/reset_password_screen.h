#pragma once

#include "features/auth/presentation/password_form_page.h"

class PasswordField;

// Sets a new password with the six-digit code the server sent, then leaves the sign-in screen alone.
class ResetPasswordScreen : public PasswordFormPage
{
    Q_OBJECT
public:
    // `identifier` exactly as it was sent to the server.
    ResetPasswordScreen(ProviderContainer& container, const QString& identifier, QWidget* parent = nullptr);

protected:
    QCoro::Task<> request() override;
    QCoro::Task<> succeeded() override;

private:
    QString m_identifier;
    TextFormField* m_code;
    PasswordField* m_password;
    PasswordField* m_confirmation;
};
