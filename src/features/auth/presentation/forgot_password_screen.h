#pragma once

#include "features/auth/presentation/password_form_page.h"

// Asks the server to send a six-digit reset code to the account's e-mail or phone, then opens the reset screen.
class ForgotPasswordScreen : public PasswordFormPage
{
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QCoro::Task<> request() override;
    QCoro::Task<> succeeded() override;

private:
    TextFormField* m_identifier;
    QString m_sentFor;
};
