/*
 * Builds a dialog with one field, shows it and waits for the value it closes with. The save button
 * and Enter share one submit function; an answer that is not valid becomes nothing.
 */
#include "shared/widgets/rename_dialog.h"

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QPushButton>

QCoro::Task<std::optional<QString>> RenameDialog::show(QWidget* context, QString currentName, QString label)
{
    // The context is used only here, before the wait, so it may go while the dialog is open.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Corriger le nom"));
    dialog->setObjectName(QStringLiteral("rename-dialog"));
    auto* field = new TextFormField(label);
    field->setObjectName(QStringLiteral("rename-field"));
    field->setText(currentName);
    dialog->content()->addWidget(field);
    auto* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("rename-annuler"));
    auto* save = dialog->addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("rename-enregistrer"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto submit = [dialog, field] {
        const QString name = field->text().trimmed();
        // A name made only of spaces leaves the dialog open.
        if (!name.isEmpty())
            Navigator::of(dialog)->close(dialog, name);
    };
    QObject::connect(save, &QPushButton::clicked, dialog, submit);
    QObject::connect(field->edit(), &QLineEdit::returnPressed, dialog, submit);
    // The task is kept and awaited later, so that the focus and selection are set while the dialog
    // is open, not after it closes.
    auto result = navigator->showDialog(dialog);
    field->edit()->setFocus();
    field->edit()->selectAll();
    const QVariant answer = co_await std::move(result);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}
