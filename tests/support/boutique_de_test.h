#pragma once

#include "features/shop/domain/shop.h"

// A shop known only by its id, in CFA francs.
inline Shop boutiqueEnFrancs(const QString& id)
{
    Shop shop;
    shop.id = id;
    shop.currency = QStringLiteral("XAF");
    return shop;
}

// The shop most screen tests open: "shop-1", "Boutique", in CFA francs.
inline Shop boutiqueDeTest()
{
    Shop shop = boutiqueEnFrancs(QStringLiteral("shop-1"));
    shop.name = QStringLiteral("Boutique");
    return shop;
}

// The same shop, of the signed-in session's organisation ("org-1").
inline Shop boutiqueDeLOrganisation()
{
    Shop shop = boutiqueDeTest();
    shop.organizationId = QStringLiteral("org-1");
    return shop;
}
