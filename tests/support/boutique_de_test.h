#pragma once

#include "features/shop/domain/shop.h"

#include <QJsonObject>

// A shop known only by its id, in CFA francs.
inline Shop boutiqueEnFrancs(const QString& id)
{
    Shop shop;
    shop.id = id;
    shop.currency = QStringLiteral("XAF");
    return shop;
}

// A shop `id` named `name`, in `currency`.
inline Shop boutiqueNommee(const QString& id, const QString& name, const QString& currency = QStringLiteral("XAF"))
{
    Shop shop = boutiqueEnFrancs(id);
    shop.name = name;
    shop.currency = currency;
    return shop;
}

// `shop`, of the signed-in session's organisation ("org-1").
inline Shop deLOrganisation(Shop shop)
{
    shop.organizationId = QStringLiteral("org-1");
    return shop;
}

// The shop most screen tests open: "shop-1", "Boutique", in CFA francs.
inline Shop boutiqueDeTest()
{
    return boutiqueNommee(QStringLiteral("shop-1"), QStringLiteral("Boutique"));
}

// The same shop, of the signed-in session's organisation ("org-1").
inline Shop boutiqueDeLOrganisation()
{
    return deLOrganisation(boutiqueDeTest());
}

// A shop of the organisation "org-1" in CFA francs, as the server lists it.
inline QJsonObject boutiqueJson(const QString& id, const QString& name)
{
    return QJsonObject { { "id", id }, { "organizationId", "org-1" }, { "name", name }, { "currency", "XAF" },
        { "timeZone", "Africa/Douala" } };
}
