/*
 * Builds dialog bodies and turns the value a dialog closes with into an awaitable answer. The
 * Navigator shows the dialog and its task yields a QVariant, where an invalid one means that no
 * answer was given. reponseDuDialogue() passes any valid value on, and confirmerDansDialogue()
 * builds a two-button dialog and reduces the result to a bool.
 */
#include "shared/widgets/app_dialog.h"

#include "design/app_typography.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppDialog::AppDialog(const QString& title, QWidget* parent)
    : QWidget(parent), m_content(new QVBoxLayout), m_buttons(new QHBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = wrappingLabel(title);
    heading->setObjectName(QStringLiteral("dialog-title"));
    heading->setFont(AppTypography::font(TextRole::headlineSmall));
    layout->addWidget(heading);
    layout->addLayout(m_content);
    // Added before any button, so the stretch takes the free width and pushes the row to the end.
    m_buttons->addStretch();
    m_buttons->setSpacing(8);
    layout->addLayout(m_buttons);
}

QPushButton* AppDialog::addButton(const QString& label, bool main)
{
    auto* button = new QPushButton(label);
    if (!main)
        button->setProperty("variant", QStringLiteral("text"));
    m_buttons->addWidget(button);
    return button;
}

// Takes charge of `dialog` even on failure: without a navigator it is deleted here, so the caller
// must not use it afterwards.
QCoro::Task<std::optional<QVariant>> reponseDuDialogue(QWidget* context, QWidget* dialog)
{
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        delete dialog;
        co_return std::nullopt;
    }
    auto montre = navigator->showDialog(dialog);
    const QVariant reponse = co_await std::move(montre);
    // Only an invalid value means no answer; a valid `false` or 0 is still returned.
    if (!reponse.isValid())
        co_return std::nullopt;
    co_return reponse;
}

QCoro::Task<bool> confirmerDansDialogue(
    QWidget* context, QString title, QString text, QString cancel, QString confirm, QString confirmKey)
{
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    // Tested before the dialog is created, so there is nothing to delete on this path.
    if (!navigator)
        co_return false;
    auto* dialog = new AppDialog(title);
    dialog->setObjectName(QStringLiteral("confirmation-dialog"));
    dialog->setMaximumWidth(560);
    QLabel* paragraph = styledLabel(text, TextRole::bodyMedium);
    paragraph->setWordWrap(true);
    dialog->content()->addWidget(paragraph);
    QPushButton* no = dialog->addButton(cancel);
    no->setObjectName(QStringLiteral("confirmation-annuler"));
    QPushButton* yes = dialog->addButton(confirm, true);
    yes->setObjectName(confirmKey.isEmpty() ? QStringLiteral("confirmation-confirmer") : confirmKey);
    // The dialog is the connection's context, so the captured pointer is not used once the dialog
    // is destroyed.
    QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    co_return answer.isValid() && answer.toBool();
}

#include "moc_app_dialog.cpp"
