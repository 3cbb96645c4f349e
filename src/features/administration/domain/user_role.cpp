/*
 * Keeps one ordered list of role codes and derives both rank and label from it.
 */
#include "features/administration/domain/user_role.h"

const QStringList& roleCodes()
{
    static const QStringList codes { UserRole::owner, UserRole::shopManager, UserRole::employee };
    return codes;
}

int roleRank(const QString& role)
{
    const qsizetype position = roleCodes().indexOf(role);
    return position < 0 ? 3 : int(position);
}

QString roleLabel(const QString& role)
{
    // The cases are positions in roleCodes(), so reordering that list means reordering these
    // labels too.
    switch (roleRank(role)) {
    case 0:
        return QStringLiteral("Propriétaire");
    case 1:
        return QStringLiteral("Gérant de boutique");
    case 2:
        return QStringLiteral("Employé");
    default:
        return role;
    }
}
