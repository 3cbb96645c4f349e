/*
 * Puts one question to the user and turns the outcome into an OvertakenRetryAnswer. Each button
 * closes the dialog with its own string, the coroutine waits for the Navigator to hand that string
 * back, then maps it to the enum. Without a navigator no question is shown and the answer is
 * closed at once.
 */
#include "shared/sync/overtaken_retry_question.h"

#include "design/app_theme.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<OvertakenRetryAnswer> askOvertakenRetry(QWidget* from, QString name)
{
    Navigator* navigator = Navigator::of(from);
    // Checked before the dialog is created, so that no dialog is left without anyone to show it.
    if (!navigator)
        co_return OvertakenRetryAnswer::closed;
    auto* dialog = new AppDialog(QStringLiteral("Une valeur plus récente est déjà arrivée"));
    dialog->setObjectName(QStringLiteral("depassee-dialog"));
    QLabel* texte = styledLabel(QStringLiteral("Une opération enregistrée après celle-ci sur le même élément a déjà "
                                               "été acceptée par le serveur. Envoyer « ")
            + name + QStringLiteral(" » maintenant remplacerait cette valeur plus récente."),
        TextRole::bodyMedium);
    texte->setWordWrap(true);
    dialog->content()->addWidget(texte);
    QPushButton* envoyer = dialog->addButton(QStringLiteral("Envoyer quand même"));
    envoyer->setObjectName(QStringLiteral("depassee-envoyer"));
    QPushButton* abandon = dialog->addButton(QStringLiteral("Abandonner"), true);
    abandon->setObjectName(QStringLiteral("depassee-abandonner"));
    QObject::connect(envoyer, &QPushButton::clicked, dialog,
        [dialog] { Navigator::of(dialog)->close(dialog, QStringLiteral("envoyer")); });
    QObject::connect(abandon, &QPushButton::clicked, dialog,
        [dialog] { Navigator::of(dialog)->close(dialog, QStringLiteral("abandonner")); });
    auto asking = navigator->showDialog(dialog);
    // The strings compared below must stay the same as those the two buttons pass to close(). Any
    // other result, such as an empty one, falls through to closed, so nothing is sent or abandoned
    // without a click.
    const QString answer = (co_await std::move(asking)).toString();
    if (answer == QLatin1String("envoyer"))
        co_return OvertakenRetryAnswer::send;
    if (answer == QLatin1String("abandonner"))
        co_return OvertakenRetryAnswer::abandon;
    co_return OvertakenRetryAnswer::closed;
}
