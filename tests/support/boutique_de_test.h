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
