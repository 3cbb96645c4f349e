/*
 * Decodes a user from the API's JSON through a table of keys and members, and picks the name to
 * show for him.
 */
#include "features/administration/domain/app_user.h"

#include "core/formatting/user_display_name.h"
#include "core/validation/champs_json.h"

AppUser AppUser::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = AppUser;
    // The table is built once. The keys under champ may be missing, so an answer without shopIds
    // or mayAdjustStock is still accepted.
    static const QList<Champ<R>> champs { requis("id", &R::id), champ("email", &R::email), champ("phone", &R::phone),
        champ("firstName", &R::firstName), champ("lastName", &R::lastName), requis("role", &R::role),
        requis("active", &R::active), enHeureLocale(requis("createdAt", &R::createdAt), &R::createdAt),
        champ("shopIds", &R::shopIds), champ("mayAdjustStock", &R::mayAdjustStock) };
    return lire(json, champs);
}

QString AppUser::displayIdentity() const
{
    return greetingName(email, firstName, lastName, phone).value_or(QStringLiteral("Utilisateur"));
}
