#include "features/administration/domain/app_user.h"

#include "core/formatting/user_display_name.h"
#include "features/administration/domain/champs_json.h"

AppUser AppUser::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    AppUser user;
    user.id = texte(json, QStringLiteral("id"));
    user.email = texteOptionnel(json, QStringLiteral("email"));
    user.phone = texteOptionnel(json, QStringLiteral("phone"));
    user.firstName = texteOptionnel(json, QStringLiteral("firstName"));
    user.lastName = texteOptionnel(json, QStringLiteral("lastName"));
    user.role = texte(json, QStringLiteral("role"));
    user.active = booleen(json, QStringLiteral("active"));
    user.createdAt = instantLocal(json, QStringLiteral("createdAt"));
    user.shopIds = textes(json, QStringLiteral("shopIds"));
    user.mayAdjustStock = booleenOu(json, QStringLiteral("mayAdjustStock"), false);
    return user;
}

QString AppUser::displayIdentity() const
{
    return greetingName(email, firstName, lastName, phone).value_or(QStringLiteral("Utilisateur"));
}
