/*
 * Declares a sign-up widget that keeps its progress, choices and child widgets in a single object.
 * The plain members hold the current step, the busy flag, the consent and the choices made in the
 * selectors, while the pointers reach the widgets of the two pages. Both pages belong to the same
 * screen, so moving between them does not need to pass typed values from one object to another.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AppErrorText;
class BusinessSectorField;
class CenteredFormScaffold;
class CurrencyField;
class Form;
class LoadingFilledButton;
class PasswordField;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TextFormField;
class TimeZoneField;
class TitleBar;

// Sign-up in two steps: the organisation and its first shop, then the owner's account with consent to the
// legal texts. Nothing is sent before "Créer mon compte"; a success leads to the welcome screen.
class RegisterScreen : public QWidget
{
    Q_OBJECT
public:
    // The current choice is kept in m_identifierType, which starts at email.
    enum class IdentifierType { email, phone };

    explicit RegisterScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Steps count from 0, so a new screen answers 0 while its first page is current.
    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }

private:
    QWidget* buildStep1();
    QWidget* buildStep2();
    void showStep(int step);
    void continuer();
    void setIdentifierType(IdentifierType type);
    void creer();
    QCoro::Task<> envoyer();
    void setBusy(bool busy);
    void setError(const QString& message);
    void setConsentError(bool shown);
    void openLegal(const QString& which);

    // Held by reference, so the container must outlive the screen.
    ProviderContainer& m_container;
    int m_step = 0;
    bool m_busy = false;
    bool m_consent = false;
    IdentifierType m_identifierType = IdentifierType::email;
    QString m_currency = QStringLiteral("XAF");
    // Unlike the currency and the time zone, the sector has no preset: nullopt means none was
    // chosen, which stays distinct from an empty text.
    std::optional<QString> m_businessSector;
    QString m_timeZone = QStringLiteral("Africa/Douala");

    // These pointers start null, so code that reads a widget must run after the step that builds
    // it.
    TitleBar* m_titleBar = nullptr;
    QLabel* m_stepLine = nullptr;
    QProgressBar* m_progress = nullptr;
    QStackedWidget* m_steps = nullptr;
    CenteredFormScaffold* m_scaffold = nullptr;

    Form* m_step1 = nullptr;
    TextFormField* m_organization = nullptr;
    TextFormField* m_shop = nullptr;
    CurrencyField* m_currencyField = nullptr;
    BusinessSectorField* m_sectorField = nullptr;
    TimeZoneField* m_timeZoneField = nullptr;

    Form* m_step2 = nullptr;
    TextFormField* m_firstName = nullptr;
    TextFormField* m_lastName = nullptr;
    QPushButton* m_withEmail = nullptr;
    QPushButton* m_withPhone = nullptr;
    TextFormField* m_email = nullptr;
    TextFormField* m_phone = nullptr;
    PasswordField* m_password = nullptr;
    PasswordField* m_confirmation = nullptr;
    QCheckBox* m_consentBox = nullptr;
    AppErrorText* m_consentError = nullptr;
    AppErrorText* m_error = nullptr;
    QPushButton* m_goToLogin = nullptr;
    LoadingFilledButton* m_submit = nullptr;
};
