/*
 * Lays out one staff member as a card: avatar, identity with sign-in details, status chips and a
 * menu of actions. Everything is read from the user once, in the constructor, so a changed account
 * needs a new card. The card performs no action itself: each menu entry emits optionChoisie with a
 * fixed text, and whoever listens does the work. roleColor ties the avatar and the role chip to
 * the same colour.
 */
#include "features/administration/presentation/staff_card.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/administration/domain/user_role.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// Takes the colour by value, so the caller's own stays opaque: the avatar uses the full colour for
// its icon and 15 % of it behind.
QColor transparent(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// French keeps the singular below two: 1 gives "1 boutique", 2 gives "2 boutiques".
QString shopsText(qsizetype count)
{
    return QString::number(count) + (count >= 2 ? QStringLiteral(" boutiques") : QStringLiteral(" boutique"));
}

} // namespace

QColor StaffCard::roleColor(const AppUser& user)
{
    // Tested before the role, so a deactivated owner is grey and not in the owner's colour.
    if (!user.active)
        return AppColors::neutralGrey;
    if (estProprietaire(user.role))
        return AppColors::primary;
    if (estProprietaireOuGerant(user.role))
        return AppColors::filterBlue;
    return AppColors::offline;
}

StaffCard::StaffCard(const AppUser& user, bool ownAccount, QWidget* parent) : Carte(parent)
{
    setObjectName(QStringLiteral("utilisateur-") + user.id);
    const QColor colour = roleColor(user);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TuileAvatar(appIcon(user.active ? AppIcon::person : AppIcon::personOff, colour), 40,
                       transparent(colour, 0.15), colour),
        0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    const QString identity = user.displayIdentity();
    QLabel* title = styledLabel(identity, TextRole::titleMedium);
    QFont semiBold = title->font();
    semiBold.setWeight(QFont::DemiBold);
    title->setFont(semiBold);
    column->addWidget(title);
    // A user known only by a phone number would otherwise read it twice.
    const std::optional<QString> signIn = user.email ? user.email : user.phone;
    if (signIn && *signIn != identity)
        column->addWidget(styledLabel(*signIn, TextRole::bodySmall, AppColors::onSurfaceVariant));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new StatusChip(roleLabel(user.role), colour));
    if (!user.active)
        chips->addWidget(new StatusChip(QStringLiteral("Désactivé"), AppColors::neutralGrey));
    // Shops are shown only for roles limited to some of them; for these an empty list gets its own
    // chip instead of a count of 0.
    if (!estProprietaire(user.role)) {
        if (user.shopIds.isEmpty())
            chips->addWidget(new StatusChip(QStringLiteral("Aucune boutique"), AppColors::offline));
        else
            chips->addWidget(new StatusChip(shopsText(user.shopIds.size()), AppColors::filterBlue));
    }
    chips->addStretch();
    column->addLayout(chips);
    row->addLayout(column, 1);

    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("options-") + user.id);
    button->setToolTip(QStringLiteral("Actions"));
    button->setIcon(appIcon(AppIcon::moreVert, AppColors::onSurfaceVariant));
    button->setPopupMode(QToolButton::InstantPopup);
    // The button is made the parent because setMenu does not take ownership; the menu is then
    // deleted along with it.
    auto* menu = new QMenu(button);
    // The value serves twice, as the action's object name and as the text emitted, so changing one
    // of the texts below also changes what listeners of optionChoisie receive. The inner handler
    // copies it, as it runs long after this constructor has returned.
    const auto add = [this, menu](const QString& label, const QString& value) {
        QAction* action = menu->addAction(label);
        action->setObjectName(value);
        connect(action, &QAction::triggered, this, [this, value] { emit optionChoisie(value); });
        return action;
    };
    add(QStringLiteral("Renommer"), QStringLiteral("rename"));
    add(QStringLiteral("Modifier e-mail / téléphone"), QStringLiteral("contact"));
    add(QStringLiteral("Changer le rôle"), QStringLiteral("role"));
    if (!estProprietaire(user.role))
        add(QStringLiteral("Gérer les boutiques"), QStringLiteral("shops"));
    // The owner and shop managers always correct the stock; anyone else by this right.
    if (!peutAjusterLeStock(user.role, false))
        add(user.mayAdjustStock ? QStringLiteral("Retirer l’inventaire et les pertes")
                                : QStringLiteral("Autoriser l’inventaire et les pertes"),
            QStringLiteral("stock"));
    add(QStringLiteral("Réinitialiser le mot de passe"), QStringLiteral("reset-password"));
    // The two entries exclude each other and, unlike the stock entry, send different values, so
    // the wanted state is in the signal itself.
    if (user.active)
        add(QStringLiteral("Désactiver"), QStringLiteral("deactivate"));
    else
        add(QStringLiteral("Réactiver"), QStringLiteral("reactivate"));
    // On the signed-in person's own card the entry for permanent deletion is left out.
    if (!ownAccount) {
        QAction* remove = add(QStringLiteral("Supprimer définitivement"), QStringLiteral("delete"));
        remove->setIcon(appIcon(AppIcon::close, AppColors::error));
    }
    button->setMenu(menu);
    row->addWidget(button, 0, Qt::AlignTop);
    body()->addLayout(row);
}

#include "moc_staff_card.cpp"
