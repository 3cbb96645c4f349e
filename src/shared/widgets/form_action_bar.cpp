/*
 * Stacks an error text, a gap and the action inside a form column. The constructor and later
 * callers set the error through the same method, which shows or hides text and gap together.
 */
#include "shared/widgets/form_action_bar.h"

#include "shared/widgets/app_error_text.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/navigator.h"

#include <QVBoxLayout>

FormActionBar::FormActionBar(QWidget* action, const QString& errorMessage, QWidget* parent)
    : QWidget(parent), m_error(new AppErrorText), m_gap(new QWidget)
{
    Navigator::keepClearOfSnackBars(this);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The gap is a widget so that it can be hidden: without an error, the action keeps no empty
    // space above it.
    m_gap->setFixedHeight(12);
    column->addWidget(m_error);
    column->addWidget(m_gap);
    column->addWidget(action);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(new ColonneDeFormulaire(inner));
    setErrorMessage(errorMessage);
}

void FormActionBar::setErrorMessage(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    m_gap->setVisible(!message.isEmpty());
}

#include "moc_form_action_bar.cpp"
