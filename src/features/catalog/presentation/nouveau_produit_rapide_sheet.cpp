/*
 * Collects a name, an optional sale price and a unit in a small form, then hands them back to
 * whoever awaits show(). The constructor builds the fields and wires the button and the Enter key
 * to valider(). That method runs the form's validators and closes the sheet through the navigator
 * with a NouveauProduitRapide inside a QVariant. show() unpacks that variant, and treats an answer
 * of another kind as a dismissal.
 */
#include "features/catalog/presentation/nouveau_produit_rapide_sheet.h"

#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/domain/units_of_measure.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/zone_defilante.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

// The fields are children of m_form, which the scroll area holds, while the button sits directly
// in the sheet's own layout. Long content therefore scrolls and the button stays in view below it.
NouveauProduitRapideSheet::NouveauProduitRapideSheet(const QString& name, QWidget* parent)
    : QWidget(parent), m_form(new Form)
{
    setObjectName(QStringLiteral("nouveau-produit-rapide"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    fields->addWidget(styledLabel(QStringLiteral("Nouveau produit"), TextRole::titleLarge));
    fields->addWidget(styledLabel(
        QStringLiteral("Juste de quoi commander. Vous compléterez la fiche plus tard, depuis le catalogue."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));

    m_name = new TextFormField(QStringLiteral("Nom du produit"));
    m_name->setObjectName(QStringLiteral("nom-produit-rapide"));
    m_name->edit()->addAction(appIcon(AppIcon::box, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    m_name->setText(name);
    // A validator returns the message to show, or an empty string when the text is accepted. The
    // text is trimmed first, so a name made of spaces is refused like an empty one.
    m_name->setValidator([](const QString& text) -> QString {
        return text.trimmed().isEmpty() ? QStringLiteral("Donnez un nom à ce produit.") : QString();
    });
    fields->addWidget(m_name);

    m_price = new TextFormField(QStringLiteral("Prix de vente (facultatif)"));
    m_price->setObjectName(QStringLiteral("prix-produit-rapide"));
    m_price->edit()->addAction(appIcon(AppIcon::priceTag, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    m_price->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // This filter restricts the characters, not the shape of the number: "1.2.3" can still be
    // typed. The validator below has the last word on whether the text reads as an amount.
    m_price->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_price->edit()));
    // A blank price is accepted because the field is optional; other text must be readable by
    // lireNombreSaisi(), the same parser valider() uses to get the value.
    m_price->setValidator([](const QString& text) -> QString {
        if (text.trimmed().isEmpty())
            return {};
        return lireNombreSaisi(text) ? QString() : QStringLiteral("Montant illisible.");
    });
    fields->addWidget(m_price);
    QLabel* priceHint = styledLabel(
        QStringLiteral("Vous pourrez le fixer à la réception."), TextRole::bodySmall, AppColors::onSurfaceVariant);
    priceHint->setWordWrap(true);
    // Caps the wrapped hint at two lines plus 4 pixels: with a line spacing of 16, that is 16 * 2
    // + 4 = 36.
    priceHint->setMaximumHeight(priceHint->fontMetrics().lineSpacing() * 2 + 4);
    fields->addWidget(priceHint);

    m_unit = new DropdownFormField(QStringLiteral("Unité"));
    m_unit->setObjectName(QStringLiteral("unite-produit-rapide"));
    QList<DropdownFormField::Choice> units;
    for (const BuiltInUnit& unit : builtInUnits())
        units << DropdownFormField::Choice { unit.code, unit.label };
    m_unit->setChoices(units);
    // The same code is the default of NouveauProduitRapide::unit and the fallback in valider();
    // keep the three in step.
    m_unit->setValue(QStringLiteral("PIECE"));
    fields->addWidget(m_unit);

    fields->addWidget(styledLabel(
        QStringLiteral("La marchandise entrera en stock à la réception de la commande : rien à saisir ici."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    fields->addStretch();

    auto* scroll = zoneDefilante(m_form);
    layout->addWidget(scroll, 1);

    auto* button = new QPushButton(QStringLiteral("Créer et l’ajouter à la commande"));
    button->setObjectName(QStringLiteral("valider-produit-rapide"));
    button->setDefault(true);
    // The button and Enter in either text field lead to the same method, so the checks cannot be
    // bypassed by the keyboard.
    connect(button, &QPushButton::clicked, this, &NouveauProduitRapideSheet::valider);
    connect(m_name->edit(), &QLineEdit::returnPressed, this, &NouveauProduitRapideSheet::valider);
    connect(m_price->edit(), &QLineEdit::returnPressed, this, &NouveauProduitRapideSheet::valider);
    layout->addWidget(button);
}

// The name is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<std::optional<NouveauProduitRapide>> NouveauProduitRapideSheet::show(QWidget* context, QString name)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* sheet = new NouveauProduitRapideSheet(name);
    auto showing = navigator->showBottomSheet(sheet);
    // A QCoro task starts running as soon as it is called, so the sheet is already handed to the
    // navigator here. Focus has to be set before the wait below, which ends with the sheet's
    // answer.
    sheet->m_name->edit()->setFocus();
    const QVariant answer = co_await std::move(showing);
    // An invalid variant, as a dismissal without a value gives, cannot be converted and becomes
    // "nothing" for the caller.
    if (!answer.canConvert<NouveauProduitRapide>())
        co_return std::nullopt;
    co_return answer.value<NouveauProduitRapide>();
}

void NouveauProduitRapideSheet::valider()
{
    // On a refused field the sheet stays open and nothing is handed back.
    if (!validerEtMontrer(m_form))
        return;
    NouveauProduitRapide result;
    result.name = m_name->text().trimmed();
    // Zero stands for "no price given": a blank field and a typed "0" give the same result.
    // Unreadable text was already stopped by the validator, so value_or(0) is a mere fallback.
    result.salePrice = m_price->text().trimmed().isEmpty() ? 0 : lireNombreSaisi(m_price->text()).value_or(0);
    result.unit = m_unit->value().value_or(QStringLiteral("PIECE"));
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant::fromValue(result));
}

#include "moc_nouveau_produit_rapide_sheet.cpp"
