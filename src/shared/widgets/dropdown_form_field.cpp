/*
 * Wraps a combo box as a form field whose value may be absent. The combo's current index is the
 * only record of the choice: value, setValue and validationError all go through it, with -1
 * standing for no choice, and both signals are relayed from the combo's own.
 */
#include "shared/widgets/dropdown_form_field.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Draws the current label cut with an ellipsis to the room the box leaves it.
class ElidingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The label is drawn by hand here, so the hint has to be put in its place, in the
        // placeholder colour.
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // The style gives the room left beside the arrow; the text is cut to that width, not to
        // the whole box.
        const QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, room.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

DropdownFormField::DropdownFormField(const QString& label, QWidget* parent)
    : FormField(label, parent), m_combo(new ElidingComboBox)
{
    // The width asked for rests on 8 characters, so a long label does not widen the form.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setInput(m_combo);
    setFocusProxy(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit changed(index < 0 ? std::nullopt : std::optional<QString>(m_combo->itemData(index).toString()));
    });
    // activated also fires when the user picks the entry already selected, where
    // currentIndexChanged stays silent.
    connect(
        m_combo, &QComboBox::activated, this, [this](int index) { emit chosen(m_combo->itemData(index).toString()); });
}

void DropdownFormField::setChoices(const QList<Choice>& choices)
{
    const std::optional<QString> previous = value();
    // Clearing drops the choice, so `changed` can report no value before the former one is put
    // back.
    m_combo->clear();
    for (const Choice& choice : choices)
        m_combo->addItem(choice.label, choice.value);
    // A combo box may select its first entry by itself while being filled. This restores the
    // former choice, or none if it was absent or is no longer offered.
    setValue(previous);
}

void DropdownFormField::setHint(const QString& hint)
{
    m_combo->setPlaceholderText(hint);
}

std::optional<QString> DropdownFormField::value() const
{
    if (m_combo->currentIndex() < 0)
        return std::nullopt;
    return m_combo->currentData().toString();
}

void DropdownFormField::setValue(const std::optional<QString>& value)
{
    // findData gives -1 for an unknown value, which setCurrentIndex takes as no choice.
    m_combo->setCurrentIndex(value ? m_combo->findData(*value) : -1);
}

QString DropdownFormField::validationError() const
{
    return m_required && !value() ? QStringLiteral("Champ obligatoire") : QString();
}

#include "moc_dropdown_form_field.cpp"
