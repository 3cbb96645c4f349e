#include "features/sales/domain/seller.h"

#include "core/formatting/user_display_name.h"
#include "core/validation/record_fields.h"

Seller Seller::fromJson(const QJsonObject& json)
{
    return { champs::texte(json, QStringLiteral("id")), champs::texteOptionnel(json, QStringLiteral("email")),
        champs::texteOptionnel(json, QStringLiteral("name")), champs::texteOptionnel(json, QStringLiteral("label")) };
}

QString Seller::libelle() const
{
    if (label)
        return *label;
    return greetingName(email, name).value_or(QStringLiteral("Compte supprimé"));
}
