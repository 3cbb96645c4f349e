#pragma once

#include "boutique_de_test.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "test_container.h"
#include "test_tasks.h"

namespace stock_screens {

// The shop of the stock screen tests, in the signed-in organisation "org-1".
inline Shop boutique()
{
    Shop shop = deLOrganisation(boutiqueNommee(QStringLiteral("shop-1"), QStringLiteral("Boutique Akwa")));
    shop.timeZone = QStringLiteral("Africa/Douala");
    return shop;
}

// The queue keeps only the operations of the signed-in organisation's shops.
inline void seedShop(TestContainer& t)
{
    await(t.container.read(shopRepositoryProvider).applyRemoteShops("org-1", { boutique() }));
}

} // namespace stock_screens
