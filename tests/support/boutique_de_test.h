#pragma once

#include "features/shop/domain/shop.h"

// The shop most screen tests open: "shop-1", "Boutique", in CFA francs.
inline Shop boutiqueDeTest()
{
    Shop shop;
    shop.id = QStringLiteral("shop-1");
    shop.name = QStringLiteral("Boutique");
    shop.currency = QStringLiteral("XAF");
    return shop;
}

// The same shop, of the signed-in session's organisation ("org-1").
inline Shop boutiqueDeLOrganisation()
{
    Shop shop = boutiqueDeTest();
    shop.organizationId = QStringLiteral("org-1");
    return shop;
}
