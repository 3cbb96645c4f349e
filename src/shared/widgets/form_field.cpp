/*
 * Holds a label, an input and an error text in one column, and keeps their styling in step with
 * the field's state. A subclass supplies the input and the rule; validation stores the rule's
 * text, and an empty text means valid. Focus reaches the label through an event filter on the
 * input.
 */
#include "shared/widgets/form_field.h"

#include "design/app_theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

FormField::FormField(const QString& label, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_label(new QLabel(label, this)), m_error(new QLabel(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_label->setProperty("role", QStringLiteral("fieldLabel"));
    m_label->setVisible(!label.isEmpty());
    m_error->setProperty("role", QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_error);
}

void FormField::setInput(QWidget* input)
{
    m_input = input;
    // Index 1 falls between the label at 0 and the error text, which the constructor has already
    // placed.
    m_layout->insertWidget(1, input);
    input->installEventFilter(this);
}

bool FormField::validate()
{
    setErrorText(validationError());
    return !hasError();
}

void FormField::setErrorText(const QString& text)
{
    m_errorText = text;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    // The input is null until `setInput` is called, hence the check.
    for (QWidget* widget : { static_cast<QWidget*>(m_label), m_input }) {
        if (widget) {
            widget->setProperty("error", !text.isEmpty());
            // A changed dynamic property does not restyle a widget by itself; it must be polished
            // again.
            AppTheme::repolish(widget);
        }
    }
}

bool FormField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_label->setProperty("focused", event->type() == QEvent::FocusIn);
        AppTheme::repolish(m_label);
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_form_field.cpp"
