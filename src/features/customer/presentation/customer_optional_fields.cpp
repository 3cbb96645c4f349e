/*
 * Edits a customer's optional details in a collapsible card and gives them back cleaned for
 * storage. The controller holds the raw text: its constructor loads it from an existing customer,
 * the widgets write each change straight into it, and the Value methods trim or normalise only
 * when read. The card opens by itself when something is already filled in, and the tax number
 * field appears or hides according to the customer type and any number already present.
 */
#include "features/customer/presentation/customer_optional_fields.h"

#include "core/formatting/phone_formatter.h"
#include "design/app_theme.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form_field.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Blank text becomes none, so a field the user empties is stored as absent and not as an empty
// string.
std::optional<QString> valueOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

CustomerOptionalFieldsController::CustomerOptionalFieldsController(const std::optional<Customer>& existing)
{
    if (!existing)
        return;
    nickname = existing->nickname.value_or(QString());
    // The number is held in its display form while edited; secondaryPhoneValue turns it back into
    // digits.
    secondaryPhone = formatPhoneForDisplay(existing->secondaryPhone.value_or(QString()));
    addressLandmark = existing->addressLandmark.value_or(QString());
    notes = existing->notes.value_or(QString());
    taxId = existing->taxId.value_or(QString());
    // An absent or empty type leaves the member's default in place.
    if (existing->type && !existing->type->isEmpty())
        type = *existing->type;
}

std::optional<QString> CustomerOptionalFieldsController::nicknameValue() const
{
    return valueOrNull(nickname);
}

// The blank check comes first so that an empty field gives none rather than the result of
// normalising nothing.
std::optional<QString> CustomerOptionalFieldsController::secondaryPhoneValue() const
{
    if (secondaryPhone.trimmed().isEmpty())
        return std::nullopt;
    return normalizePhoneDigits(secondaryPhone);
}

std::optional<QString> CustomerOptionalFieldsController::addressLandmarkValue() const
{
    return valueOrNull(addressLandmark);
}

std::optional<QString> CustomerOptionalFieldsController::notesValue() const
{
    return valueOrNull(notes);
}

// Removes inner blanks as well as outer ones and puts letters in capitals: " m012 345a " becomes
// "M012345A".
std::optional<QString> CustomerOptionalFieldsController::taxIdValue() const
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString compact = taxId;
    compact.remove(blanks);
    return compact.isEmpty() ? std::nullopt : std::optional<QString>(compact.toUpper());
}

// Hidden only for a "particulier" without a number. One who already has a number still sees it, so
// a stored value is never kept out of sight.
bool CustomerOptionalFieldsController::showsTaxId() const
{
    return !(type == QLatin1String(particulier) && taxId.trimmed().isEmpty());
}

// A type other than "particulier" counts as a value even when every text is blank, so the card
// opens to show that choice.
bool CustomerOptionalFieldsController::hasAnyValue() const
{
    for (const QString* text : { &nickname, &secondaryPhone, &addressLandmark, &notes, &taxId }) {
        if (!text->trimmed().isEmpty())
            return true;
    }
    return type != QLatin1String(particulier);
}

CustomerOptionalFields::CustomerOptionalFields(CustomerOptionalFieldsController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("informations-complementaires"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_header = new QPushButton(QStringLiteral("Informations complémentaires\nFacultatif"));
    m_header->setObjectName(QStringLiteral("informations-complementaires-entete"));
    m_header->setCheckable(true);
    m_header->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 12px 16px; border: 1px solid %1; "
                       "border-radius: 12px; background: %2; color: %3; }")
            .arg(AppColors::outlineVariant.name(), AppColors::surface.name(), AppColors::onSurface.name()));
    m_header->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_header);

    m_body = new QWidget;
    auto* fields = new QVBoxLayout(m_body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    layout->addWidget(m_body);

    // Builds one text field bound to a controller string. The connection keeps the raw pointer, so
    // the controller must stay alive as long as the field can emit changes. The starting text is
    // set before connecting, so filling the field does not write back.
    const auto texte = [&](const char* name, const QString& label, const QString& hint, QString* value) {
        auto* field = new TextFormField(label);
        field->setObjectName(QString::fromLatin1(name));
        field->edit()->setPlaceholderText(hint);
        field->setText(*value);
        connect(field->edit(), &QLineEdit::textChanged, this, [value](const QString& text) { *value = text; });
        fields->addWidget(field);
        return field;
    };
    texte("surnom", QStringLiteral("Surnom"), QStringLiteral("Ex. Maman Jeanne"), &controller->nickname)
        ->setToolTip(QStringLiteral("Le nom sous lequel vous le connaissez"));
    auto* secondPhone = texte("second-numero", QStringLiteral("Second numéro"), QStringLiteral("Ex. 6 77 12 34 56"),
        &controller->secondaryPhone);
    secondPhone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The validator passes false as its second argument and turns an absent error into an empty
    // string, which the form field takes as valid.
    secondPhone->setValidator([](const QString& text) { return validatePhone(text, false).value_or(QString()); });
    texte("adresse-repere", QStringLiteral("Adresse ou repère"),
        QStringLiteral("Ex. Carrefour Ndokoti, à côté de la pharmacie"), &controller->addressLandmark);

    auto* type = new DropdownFormField(QStringLiteral("Type de client"));
    type->setObjectName(QStringLiteral("type-client"));
    QList<DropdownFormField::Choice> choices;
    for (const QString& code : customerTypeCodes())
        choices.append({ code, customerTypeLabel(code) });
    type->setChoices(choices);
    type->setValue(controller->type);
    connect(type, &DropdownFormField::changed, this, [this](const std::optional<QString>& value) {
        // The type is stored before refreshTaxId, which decides from the controller and would
        // otherwise use the previous choice. A cleared selection falls back to "particulier".
        m_controller->type = value.value_or(QString::fromLatin1(particulier));
        refreshTaxId();
    });
    fields->addWidget(type);

    m_taxId = texte(
        "niu-client", QStringLiteral("NIU du client"), QStringLiteral("Ex. M012345678901A"), &controller->taxId);
    m_taxId->setToolTip(
        QStringLiteral("Imprimé sur sa facture : une entreprise en a besoin pour la déduire de ses charges"));
    m_taxId->edit()->setMaxLength(32);
    m_taxId->edit()->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);

    auto* notesLabel = new QLabel(QStringLiteral("Notes"));
    fields->addWidget(notesLabel);
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(QStringLiteral("notes-client"));
    notes->setPlaceholderText(QStringLiteral("Ex. Paie toujours le vendredi"));
    notes->setPlainText(controller->notes);
    // Room for about three lines of text, plus 16 pixels for the margins.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 3 + 16);
    connect(notes, &QPlainTextEdit::textChanged, this, [notes, controller] {
        // At most 1000 characters, as a one-line field's maximum length would do.
        if (notes->toPlainText().size() > 1000) {
            // setPlainText would emit textChanged and enter this handler again; the blocker
            // prevents that. With 1200 characters pasted, the text is cut to the first 1000, the
            // cursor goes to the end because replacing the text resets it, and the controller then
            // receives the shortened text.
            QSignalBlocker block(notes);
            notes->setPlainText(notes->toPlainText().left(1000));
            notes->moveCursor(QTextCursor::End);
        }
        controller->notes = notes->toPlainText();
    });
    fields->addWidget(notes);

    connect(m_header, &QPushButton::toggled, this, [this](bool on) { m_body->setVisible(on); });
    // Runs after the fields are filled, and reads the same controller they were filled from.
    setExpanded(controller->hasAnyValue());
    refreshTaxId();
}

bool CustomerOptionalFields::isExpanded() const
{
    return m_header->isChecked();
}

// Sets the body explicitly because a checkable button emits toggled only when its state changes:
// it starts unchecked, so setChecked(false) alone would leave the body showing at construction.
void CustomerOptionalFields::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    m_body->setVisible(expanded);
}

QWidget* CustomerOptionalFields::taxIdField() const
{
    return m_taxId;
}

// Called at construction and when the type changes, not while typing, so erasing the number of a
// "particulier" does not make the field vanish under the cursor.
void CustomerOptionalFields::refreshTaxId()
{
    m_taxId->setVisible(m_controller->showsTaxId());
}

#include "moc_customer_optional_fields.cpp"
