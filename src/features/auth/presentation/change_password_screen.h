#pragma once

#include "features/auth/presentation/password_form_page.h"

class PasswordField;

// Changes the signed-in user's password, then signs out on this device and leaves the sign-in screen alone.
class ChangePasswordScreen : public PasswordFormPage
{
    Q_OBJECT
public:
    explicit ChangePasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QCoro::Task<> request() override;
    QCoro::Task<> succeeded() override;

private:
    PasswordField* m_current;
    PasswordField* m_password;
    PasswordField* m_confirmation;
};
