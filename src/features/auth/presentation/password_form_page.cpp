/*
 * Lays out a password page and runs its request. submit() checks the form and starts send(), which
 * awaits the subclass's request() and then either shows the failure or awaits succeeded().
 * Subclasses add their own fields but cannot reach the busy flag or the error text, which change
 * here.
 */
#include "features/auth/presentation/password_form_page.h"

#include "features/auth/presentation/texte_d_echec.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

// The members are initialised in the order the class declares them: m_fields needs m_form, and
// m_actionBar needs m_button, so the declarations must keep that order.
PasswordFormPage::PasswordFormPage(ProviderContainer& container, const QString& title, const QString& actionLabel,
    const QString& fallback, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_fallback(fallback),
      m_form(new Form),
      m_fields(new QVBoxLayout(m_form)),
      m_button(new LoadingFilledButton(actionLabel, [this] { submit(); })),
      m_actionBar(new FormActionBar(m_button))
{
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(16);
    m_button->setObjectName(QStringLiteral("passwordSubmit"));

    auto* padded = new QWidget;
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addWidget(new ColonneDeFormulaire(m_form));
    inner->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(padded);

    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(title));
    // The scroll area takes the spare height, which keeps the action bar at the bottom however
    // short the form is.
    layout->addWidget(scroll, 1);
    layout->addWidget(m_actionBar);
}

void PasswordFormPage::addToForm(QWidget* widget)
{
    m_fields->addWidget(widget);
}

void PasswordFormPage::onReturn(TextFormField* field, TextFormField* next)
{
    connect(field->edit(), &QLineEdit::returnPressed, this, [this, next] {
        if (next)
            next->edit()->setFocus(Qt::TabFocusReason);
        else
            submit();
    });
}

void PasswordFormPage::submit()
{
    // The busy test comes first, so a second press during a request does not even revalidate the
    // fields.
    if (m_busy || !validerEtMontrer(m_form))
        return;
    send();
}

QCoro::Task<> PasswordFormPage::send()
{
    const ScreenGuard guard(this);
    setBusy(true);
    setErrorMessage({});
    auto sending = failureOfAction(request());
    const std::exception_ptr failure = (co_await guard(sending)).failure;
    if (failure) {
        setErrorMessage(texteDEchec(failure, { m_fallback, m_fallback }));
        setBusy(false);
        co_return;
    }
    // The page is still busy while succeeded() runs, so the form cannot be sent twice. The await
    // is guarded because that step may remove the page, and setBusy() must not touch a destroyed
    // widget.
    auto following = succeeded();
    co_await guard(following);
    setBusy(false);
}

void PasswordFormPage::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setLoading(busy);
}

void PasswordFormPage::setErrorMessage(const QString& message)
{
    m_errorMessage = message;
    m_actionBar->setErrorMessage(message);
}

#include "moc_password_form_page.cpp"
