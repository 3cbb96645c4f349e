/*
 * Produces the French texts of an activity log entry: what was done, from a table of server codes,
 * and who did it to whom, from the names the entry works out itself.
 */
#include "features/administration/domain/activity_log_texts.h"

#include <QHash>

QString activityLogActionLabel(const QString& action)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("USER_INVITED"), QStringLiteral("Utilisateur invité") },
        { QStringLiteral("USER_ROLE_CHANGED"), QStringLiteral("Rôle changé") },
        { QStringLiteral("USER_RENAMED"), QStringLiteral("Utilisateur renommé") },
        { QStringLiteral("USER_CONTACT_CHANGED"), QStringLiteral("Identifiant de connexion modifié") },
        { QStringLiteral("USER_DEACTIVATED"), QStringLiteral("Utilisateur désactivé") },
        { QStringLiteral("USER_DELETED"), QStringLiteral("Compte supprimé") },
        { QStringLiteral("USER_STOCK_PERMISSION_CHANGED"), QStringLiteral("Droit d’inventaire modifié") },
        { QStringLiteral("USER_PASSWORD_RESET"), QStringLiteral("Mot de passe réinitialisé") },
        { QStringLiteral("USER_REACTIVATED"), QStringLiteral("Utilisateur réactivé") },
        { QStringLiteral("USER_SHOP_ACCESS_GRANTED"), QStringLiteral("Boutique ajoutée") },
        { QStringLiteral("USER_SHOP_ACCESS_REVOKED"), QStringLiteral("Boutique retirée") },
    };
    // The code is also the fallback, so an action added on the server shows as its raw code
    // instead of an empty label.
    return labels.value(action, action);
}

QString activityLogWhoLine(const ActivityLogEntry& entry)
{
    const std::optional<QString> target = entry.targetIdentity();
    // Compares identifiers, not names, so two people with the same name still give "A → A", while
    // someone acting on himself gives "Par A". The target is tested first, which makes *target
    // below valid.
    if (!target || entry.targetUserId == entry.actorUserId)
        return QStringLiteral("Par ") + entry.actorIdentity();
    return entry.actorIdentity() + QStringLiteral(" → ") + *target;
}
