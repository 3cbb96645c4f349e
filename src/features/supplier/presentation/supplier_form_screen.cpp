#include "features/supplier/presentation/supplier_form_screen.h"

#include "core/formatting/phone_formatter.h"
#include "core/network/offline_guard.h"
#include "features/supplier/data/supplier_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

std::optional<QString> nonVide(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SupplierFormScreen::SupplierFormScreen(ProviderContainer& container, Shop shop, const std::optional<Supplier>& existing,
    QString title, QString buttonLabel, QString failureText, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_failureText(std::move(failureText)),
      m_form(new Form)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(title));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(16);
    m_name = new TextFormField(QStringLiteral("Nom du fournisseur"));
    m_name->setObjectName(QStringLiteral("nom-fournisseur"));
    m_name->setValidator([](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString();
    });
    fields->addWidget(m_name);
    m_phone = new TextFormField(QStringLiteral("Téléphone"));
    m_phone->setObjectName(QStringLiteral("telephone-fournisseur"));
    m_phone->edit()->setPlaceholderText(QStringLiteral("Ex. 6 90 12 34 56"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setValidator([](const QString& text) { return validatePhone(text, true).value_or(QString()); });
    fields->addWidget(m_phone);
    m_address = new TextFormField(QStringLiteral("Adresse — optionnel"));
    m_address->setObjectName(QStringLiteral("adresse-fournisseur"));
    fields->addWidget(m_address);
    m_notes = new TextFormField(QStringLiteral("Notes — optionnel"));
    m_notes->setObjectName(QStringLiteral("notes-fournisseur"));
    fields->addWidget(m_notes);
    if (existing) {
        m_name->setText(existing->name);
        m_phone->setText(existing->phone);
        m_address->setText(existing->address.value_or(QString()));
        m_notes->setText(existing->notes.value_or(QString()));
    }
    fields->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ColonneDeFormulaire(m_form));
    layout->addWidget(scroll, 1);

    m_button = new LoadingFilledButton(
        buttonLabel, [this] { submit(); }, 20);
    m_button->setObjectName(QStringLiteral("enregistrer-fournisseur"));
    m_actions = new FormActionBar(m_button);
    layout->addWidget(m_actions);
}

QCoro::Task<> SupplierFormScreen::submit()
{
    if (m_saving || !validerEtMontrer(m_form))
        co_return;
    QPointer<SupplierFormScreen> self(this);
    m_saving = true;
    m_button->setLoading(true);
    m_actions->setErrorMessage(QString());

    FicheFournisseur fiche { m_name->text().trimmed(), normalizePhoneDigits(m_phone->text()),
        nonVide(m_address->text()), nonVide(m_notes->text()) };
    std::optional<Supplier> saved;
    std::exception_ptr failure;
    try {
        auto saving = save(m_container.read(supplierRepositoryProvider), fiche);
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

#include "moc_supplier_form_screen.cpp"
