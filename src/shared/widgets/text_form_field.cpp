/*
 * A form field around one line edit, which holds the text; validation runs on its current content.
 */
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>

TextFormField::TextFormField(const QString& label, QWidget* parent) : FormField(label, parent), m_edit(new QLineEdit)
{
    setInput(m_edit);
    // Focus given to the form field lands in the line edit.
    setFocusProxy(m_edit);
}

QString TextFormField::text() const
{
    return m_edit->text();
}

void TextFormField::setText(const QString& text)
{
    m_edit->setText(text);
}

QString TextFormField::validationError() const
{
    // Without a validator, any text is valid.
    return m_validator ? m_validator(m_edit->text()) : QString();
}

#include "moc_text_form_field.cpp"
