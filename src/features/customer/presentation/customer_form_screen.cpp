/*
 * Turns what is typed in the customer form into a CustomerCreatedPayload and hands it to the
 * subclass's save, whose saved customer becomes the result of enregistrer. The constructor fills
 * the fields from an existing customer when there is one, while the optional fields write into a
 * controller the screen owns. The limit goes through lireLimite twice, once to validate and once
 * to store, so both readings follow the same rule.
 */
#include "features/customer/presentation/customer_form_screen.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "features/customer/data/customer_providers.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>

// An empty result alone is ambiguous: "" gives none with ok true (no limit), while "-5" gives none
// with ok false. "0" is accepted and is a real limit of zero, not the absence of one.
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
    : FormulaireDeFiche(
        { title, buttonLabel, failureText, QStringLiteral("Nom du client"), QStringLiteral("nom-client"),
            QStringLiteral("telephone-client"), QStringLiteral("enregistrer-client") },
        parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_controller(std::make_unique<CustomerOptionalFieldsController>(existing))
{
    m_limit = new TextFormField(QStringLiteral("Limite de crédit (") + deviseEcrite(m_shop.currency)
        + QStringLiteral(") — optionnel, illimité si vide"));
    m_limit->setObjectName(QStringLiteral("limite-credit"));
    m_limit->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_limit->setValidator([](const QString& text) {
        bool ok = true;
        lireLimite(text, &ok);
        return ok ? QString() : QStringLiteral("Entrez une limite valide.");
    });
    ajouterChamp(m_limit);
    if (existing) {
        remplir(existing->name, existing->phone);
        // Without a stored limit the field stays blank, which lireLimite reads back as unlimited.
        if (existing->creditLimit)
            m_limit->setText(formatAmountForInput(*existing->creditLimit));
    }
    m_optional = new CustomerOptionalFields(m_controller.get());
    ajouterChamp(m_optional);
}

QCoro::Task<QVariant> CustomerFormScreen::enregistrer()
{
    const ScreenGuard guard(this);
    bool ok = true;
    CustomerCreatedPayload fiche;
    fiche.name = nomSaisi();
    fiche.phone = telephoneSaisi();
    fiche.creditLimit = lireLimite(m_limit->text(), &ok);
    fiche.nickname = m_controller->nicknameValue();
    fiche.secondaryPhone = m_controller->secondaryPhoneValue();
    fiche.addressLandmark = m_controller->addressLandmarkValue();
    fiche.notes = m_controller->notesValue();
    fiche.type = m_controller->type;
    fiche.taxId = m_controller->taxIdValue();
    // The payload is moved into save, so nothing may read it after this line.
    auto saving = save(m_container.read(customerRepositoryProvider), std::move(fiche));
    co_return QVariant::fromValue(co_await guard(saving));
}

#include "moc_customer_form_screen.cpp"
