#pragma once

#include "features/administration/domain/app_user.h"
#include "shared/widgets/carte.h"

#include <QColor>

// One user of the staff list: avatar and chips in the role's colour, and the menu of what may be changed.
class StaffCard : public Carte
{
    Q_OBJECT
public:
    StaffCard(const AppUser& user, bool ownAccount, QWidget* parent = nullptr);

    // The colour of a role; grey for a deactivated account whatever its role.
    static QColor roleColor(const AppUser& user);

signals:
    // An entry of the menu: "rename", "contact", "role", "shops", "stock", "reset-password", "deactivate",
    // "reactivate" or "delete".
    void optionChoisie(const QString& value);
};
