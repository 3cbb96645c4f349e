#include "features/customer/presentation/customer_form_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "features/customer/data/customer_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

std::optional<double> CustomerFormScreen::lireLimite(const QString& text, bool* ok)
{
    *ok = true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<double> limite = lireNombreSaisi(trimmed);
    if (!limite || *limite < 0) {
        *ok = false;
        return std::nullopt;
    }
    return limite;
}

CustomerFormScreen::CustomerFormScreen(ProviderContainer& container, Shop shop, std::optional<Customer> existing,
    QString title, QString buttonLabel, QString failureText, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_failureText(std::move(failureText)),
      m_controller(std::make_unique<CustomerOptionalFieldsController>(existing)),
      m_form(new Form)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(title));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(16);
    m_name = new TextFormField(QStringLiteral("Nom du client"));
    m_name->setObjectName(QStringLiteral("nom-client"));
    m_name->setValidator([](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString();
    });
    fields->addWidget(m_name);
    m_phone = new TextFormField(QStringLiteral("Téléphone"));
    m_phone->setObjectName(QStringLiteral("telephone-client"));
    m_phone->edit()->setPlaceholderText(QStringLiteral("Ex. 6 90 12 34 56"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setValidator([](const QString& text) { return validatePhone(text, true).value_or(QString()); });
    fields->addWidget(m_phone);
    m_limit = new TextFormField(QStringLiteral("Limite de crédit (") + deviseEcrite(m_shop.currency)
        + QStringLiteral(") — optionnel, illimité si vide"));
    m_limit->setObjectName(QStringLiteral("limite-credit"));
    m_limit->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_limit->setValidator([](const QString& text) {
        bool ok = true;
        lireLimite(text, &ok);
        return ok ? QString() : QStringLiteral("Entrez une limite valide.");
    });
    fields->addWidget(m_limit);
    if (existing) {
        m_name->setText(existing->name);
        m_phone->setText(existing->phone);
        if (existing->creditLimit)
            m_limit->setText(formatAmountForInput(*existing->creditLimit));
    }
    m_optional = new CustomerOptionalFields(m_controller.get());
    fields->addWidget(m_optional);
    fields->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ColonneDeFormulaire(m_form));
    layout->addWidget(scroll, 1);

    m_button = new LoadingFilledButton(
        buttonLabel, [this] { submit(); }, 20);
    m_button->setObjectName(QStringLiteral("enregistrer-client"));
    m_actions = new FormActionBar(m_button);
    layout->addWidget(m_actions);
}

QCoro::Task<> CustomerFormScreen::submit()
{
    if (m_saving || !validerEtMontrer(m_form))
        co_return;
    QPointer<CustomerFormScreen> self(this);
    m_saving = true;
    m_button->setLoading(true);
    m_actions->setErrorMessage(QString());

    bool ok = true;
    FicheClient fiche;
    fiche.name = m_name->text().trimmed();
    fiche.phone = normalizePhoneDigits(m_phone->text());
    fiche.creditLimit = lireLimite(m_limit->text(), &ok);
    fiche.nickname = m_controller->nicknameValue();
    fiche.secondaryPhone = m_controller->secondaryPhoneValue();
    fiche.addressLandmark = m_controller->addressLandmarkValue();
    fiche.notes = m_controller->notesValue();
    fiche.type = m_controller->type;
    fiche.taxId = m_controller->taxIdValue();

    std::optional<Customer> saved;
    std::exception_ptr failure;
    try {
        auto saving = save(m_container.read(customerRepositoryProvider), fiche);
        saved = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    m_button->setLoading(false);
    if (failure)
        m_actions->setErrorMessage(serverMessageOr(failure, m_failureText));
    emit enregistrementTermine();
    if (saved) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, QVariant::fromValue(*saved));
    }
}

#include "moc_customer_form_screen.cpp"
