#pragma once

#include <QCoroTask>
#include <QWidget>

class AppErrorText;
class LoadingFilledButton;
class PasswordField;
class ProviderContainer;
class QPushButton;
class TextFormField;

// The sign-in screen: where the application starts without a session and where every sign-out ends.
// Nothing is checked before sending: the server says what is wrong.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }

private:
    void signIn();
    QCoro::Task<> envoyer(QString identifier, QString password);
    void setBusy(bool busy);
    void setError(const QString& message);
    void openForgotPassword();
    void openRegister();

    ProviderContainer& m_container;
    TextFormField* m_identifier;
    PasswordField* m_password;
    AppErrorText* m_error;
    QPushButton* m_forgot;
    LoadingFilledButton* m_submit;
    QPushButton* m_register;
    bool m_busy = false;
};
