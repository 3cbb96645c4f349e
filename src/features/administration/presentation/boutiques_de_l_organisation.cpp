/*
 * Tries the server, then the device, and swallows the exceptions of both, so callers need no error
 * path.
 */
#include "features/administration/presentation/boutiques_de_l_organisation.h"

#include "features/shop/data/shop_repository.h"

QCoro::Task<QList<Shop>> boutiquesDeLOrganisation(ShopRepository* repository)
{
    QList<Shop> shops;
    // This flag, not an empty list, decides the fallback: a server answer without shops is final.
    bool refreshed = false;
    try {
        auto refreshing = repository->refreshFromBackend();
        shops = co_await std::move(refreshing);
        refreshed = true;
    } catch (...) {
        refreshed = false;
    }
    if (refreshed)
        co_return shops;
    try {
        auto reading = repository->localShops();
        shops = co_await std::move(reading);
    } catch (...) {
        shops.clear();
    }
    co_return shops;
}
