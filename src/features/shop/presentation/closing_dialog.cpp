/*
 * Asks two questions about closing a shop and waits for the answers: a dialog that takes a
 * confirmation with a reason, and a bottom sheet that explains a closed shop. Both follow the same
 * path: find the navigator of the calling widget, build the content, connect the buttons to
 * Navigator::close, show it, then turn the QVariant that comes back into the result. Neither one
 * changes the shop, so acting on the answer is left to the caller. Without a navigator, both
 * return what a refusal returns.
 */
#include "features/shop/presentation/closing_dialog.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<std::optional<QString>> demanderFermeture(QWidget* context, QString name)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Fermer « ") + name + QStringLiteral(" » ?"));
    dialog->setObjectName(QStringLiteral("fermeture-dialog"));
    dialog->setMaximumWidth(560);
    dialog->content()->addWidget(styledLabel(
        QStringLiteral("Une fois fermée, plus aucune vente ne pourra être enregistrée dans cette boutique."),
        TextRole::bodyMedium));
    dialog->content()->addWidget(styledLabel(
        QStringLiteral("Rien n'est supprimé : son historique reste consultable, et vous pourrez la rouvrir."),
        TextRole::bodyMedium));
    auto* reason = new TextFormField(QStringLiteral("Motif — facultatif"));
    reason->setObjectName(QStringLiteral("fermeture-motif"));
    reason->edit()->setPlaceholderText(QStringLiteral("Ex. Bail non renouvelé"));
    dialog->content()->addWidget(reason);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("fermeture-annuler"));
    QPushButton* confirm = dialog->addButton(QStringLiteral("Fermer la boutique"), true);
    confirm->setObjectName(QStringLiteral("fermeture-confirmer"));
    // Cancelling closes without a value, which is how the end of the coroutine tells it from a
    // confirmation with no reason.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QObject::connect(confirm, &QPushButton::clicked, dialog,
        [dialog, reason] { Navigator::of(dialog)->close(dialog, reason->text().trimmed()); });
    auto asking = navigator->showDialog(dialog);
    // The focus is set before the await, because once the await returns the dialog has already
    // been answered.
    reason->edit()->setFocus();
    const QVariant answer = co_await std::move(asking);
    // An empty reason still makes a valid QVariant, since it holds a string: confirming with only
    // spaces typed gives an empty string, not nullopt.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<bool> expliquerFermeture(QWidget* context, Shop shop, bool owner)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("boutique-fermee-sheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::lock, AppColors::neutralGrey, 32).pixmap(32, 32));
    layout->addWidget(icon);
    QLabel* title = styledLabel(shop.name + QStringLiteral(" — boutique fermée"), TextRole::titleLarge);
    // Caps the title at two lines however long the shop's name is: with a line spacing of 28, the
    // limit is 28 * 2 + 4 = 60 pixels.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    layout->addWidget(title);
    // The reason can be absent or an empty string, which is what demanderFermeture returns for a
    // blank field; both leave the line out.
    if (shop.closureReason && !shop.closureReason->isEmpty())
        layout->addWidget(styledLabel(QStringLiteral("Motif : ") + *shop.closureReason, TextRole::bodyMedium));
    layout->addWidget(styledLabel(QStringLiteral("Plus rien ne se vend dans cette boutique ; son historique reste "
                                                 "consultable."),
        TextRole::bodyMedium, AppColors::onSurfaceVariant));
    if (owner) {
        auto* reopen = new QPushButton(
            appIcon(AppIcon::lockOpen, AppColors::onPrimary), QStringLiteral("Rouvrir cette boutique"));
        reopen->setObjectName(QStringLiteral("rouvrir-cette-boutique"));
        QObject::connect(reopen, &QPushButton::clicked, sheet, [sheet] { Navigator::of(sheet)->close(sheet, true); });
        layout->addWidget(reopen);
    }
    auto showing = navigator->showBottomSheet(sheet);
    const QVariant answer = co_await std::move(showing);
    // An invalid QVariant converts to false, so a sheet closed without a value counts as no
    // request to reopen.
    co_return answer.toBool();
}
