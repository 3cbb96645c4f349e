/*
 * Adds address and notes fields to the shared record form and turns what was typed into a
 * FicheFournisseur. The constructor builds the fields and prefills them from an existing supplier.
 * On saving, enregistrer gathers the values, hands them to the save of the concrete subclass, and
 * returns the resulting Supplier wrapped in a QVariant.
 */
#include "features/supplier/presentation/supplier_form_screen.h"

#include "features/supplier/data/supplier_providers.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>

namespace {

// Turns blank text into an absent value: "  Nord " gives "Nord", while "   " gives nullopt rather
// than an empty string.
std::optional<QString> nonVide(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SupplierFormScreen::SupplierFormScreen(ProviderContainer& container, Shop shop, const std::optional<Supplier>& existing,
    QString title, QString buttonLabel, QString failureText, QWidget* parent)
    : FormulaireDeFiche(
        { title, buttonLabel, failureText, QStringLiteral("Nom du fournisseur"), QStringLiteral("nom-fournisseur"),
            QStringLiteral("telephone-fournisseur"), QStringLiteral("enregistrer-fournisseur") },
        parent),
      m_container(container),
      m_shop(std::move(shop))
{
    m_address = new TextFormField(QStringLiteral("Adresse — optionnel"));
    m_address->setObjectName(QStringLiteral("adresse-fournisseur"));
    ajouterChamp(m_address);
    m_notes = new TextFormField(QStringLiteral("Notes — optionnel"));
    m_notes->setObjectName(QStringLiteral("notes-fournisseur"));
    ajouterChamp(m_notes);
    // An absent address or note is shown as empty text, which nonVide turns back into an absent
    // value on saving.
    if (existing) {
        remplir(existing->name, existing->phone);
        m_address->setText(existing->address.value_or(QString()));
        m_notes->setText(existing->notes.value_or(QString()));
    }
}

QCoro::Task<QVariant> SupplierFormScreen::enregistrer()
{
    const ScreenGuard guard(this);
    FicheFournisseur fiche { nomSaisi(), telephoneSaisi(), nonVide(m_address->text()), nonVide(m_notes->text()) };
    auto saving = save(m_container.read(supplierRepositoryProvider), std::move(fiche));
    co_return QVariant::fromValue(co_await guard(saving));
}

#include "moc_supplier_form_screen.cpp"
