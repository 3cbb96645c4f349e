/*
 * Builds a seller from JSON and chooses the name to show for it.
 */
#include "features/sales/domain/seller.h"

#include "core/formatting/user_display_name.h"
#include "core/validation/champs_json.h"

Seller Seller::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Seller;
    static const QList<Champ<R>> champs { requis("id", &R::id), champ("email", &R::email), champ("name", &R::name),
        champ("label", &R::label) };
    return lire(json, champs);
}

QString Seller::libelle() const
{
    // A label that is present wins even when empty; the names are tried only without one.
    if (label)
        return *label;
    return greetingName(email, name).value_or(QStringLiteral("Compte supprimé"));
}
