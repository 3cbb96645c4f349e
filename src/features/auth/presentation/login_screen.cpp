/*
 * Builds the sign-in form and runs one sign-in at a time. The button and the Return key both lead
 * to signIn(), which hands the typed values to a coroutine; that coroutine delegates the request,
 * the busy state and the error line to ouvrirLaSessionDuFormulaire, then opens the shop switcher
 * on success. The m_busy flag blocks a second request and the two links while one is running.
 */
#include "features/auth/presentation/login_screen.h"

#include "design/app_theme.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/register_screen.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/centered_form_scaffold.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* lien(const QString& text, const QString& key)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    // Links are lighter than buttons, so that the longest fits the column.
    button->setStyleSheet(QStringLiteral("font-size: 14px; padding: 0 4px;"));
    return button;
}

} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_identifier(new TextFormField(QStringLiteral("E-mail ou téléphone"))),
      m_password(new PasswordField(QStringLiteral("Mot de passe"))),
      m_error(new AppErrorText),
      m_forgot(lien(QStringLiteral("Mot de passe oublié ?"), QStringLiteral("loginForgotPassword"))),
      m_submit(new LoadingFilledButton(QStringLiteral("Se connecter"), [this] { signIn(); })),
      m_register(
          lien(QStringLiteral("Pas encore de compte ? Créer une organisation"), QStringLiteral("loginGoToRegister")))
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(16);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("loginLogo"));
    // Fits the logo inside 96 by 96 without distorting it: a 200 by 100 image becomes 96 by 48.
    logo->setPixmap(QPixmap(QStringLiteral(":/branding/zelvora_logo.png"))
                        .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    auto* tagline
        = styledLabel(QStringLiteral("Votre boutique. Sous contrôle."), TextRole::bodySmall, AppColors::neutralGrey);
    tagline->setAlignment(Qt::AlignCenter);
    column->addWidget(tagline);
    column->addSpacing(8);

    m_identifier->setObjectName(QStringLiteral("loginIdentifierField"));
    m_password->setObjectName(QStringLiteral("loginPasswordField"));
    column->addWidget(m_identifier);
    column->addWidget(m_password);
    m_error->setObjectName(QStringLiteral("loginError"));
    // A hidden widget takes no room in the layout, so there is no gap until setError() receives
    // some text.
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(m_forgot, 0, Qt::AlignRight);
    m_submit->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(m_submit);
    column->addWidget(m_register, 0, Qt::AlignHCenter);

    connect(m_identifier->edit(), &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] { signIn(); });
    connect(m_forgot, &QPushButton::clicked, this, &LoginScreen::openForgotPassword);
    connect(m_register, &QPushButton::clicked, this, &LoginScreen::openRegister);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CenteredFormScaffold(nullptr, form, 400));
}

void LoginScreen::signIn()
{
    // Return in the password field gets here without going through the button, so the button's
    // loading state is not enough to prevent a second request.
    if (m_busy)
        return;
    // The identifier loses its outer spaces, so "  abc " is sent as "abc"; spaces in a password
    // count and are kept.
    envoyer(m_identifier->text().trimmed(), m_password->text());
}

// The values are taken by copy, so they stay in the coroutine's frame while it waits and later
// typing does not alter them. signIn() drops the returned Task; the coroutine goes on without it.
QCoro::Task<> LoginScreen::envoyer(QString identifier, QString password)
{
    const ScreenGuard guard(this);
    ProviderContainer& container = m_container;
    auto signingIn = ouvrirLaSessionDuFormulaire(
        this, [this](bool busy) { setBusy(busy); }, [this](const QString& message) { setError(message); }, container,
        container.read(authRepositoryProvider).login(identifier, password),
        QStringLiteral("Identifiant ou mot de passe incorrect."));
    // The busy state is already cleared here. If no shop switcher is wired, this screen stays up
    // and can be used again.
    if (co_await guard(signingIn))
        ouvrirLesBoutiques(container, this);
}

void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setLoading(busy);
    m_forgot->setEnabled(!busy);
    m_register->setEnabled(!busy);
}

void LoginScreen::setError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void LoginScreen::openForgotPassword()
{
    // A sign-in that succeeds replaces this screen, so nothing may be pushed over it while the
    // request runs.
    if (m_busy)
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ForgotPasswordScreen(m_container));
}

void LoginScreen::openRegister()
{
    if (m_busy)
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new RegisterScreen(m_container));
}

#include "moc_login_screen.cpp"
