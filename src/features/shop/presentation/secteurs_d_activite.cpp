/*
 * Adapts the repository's list of sectors to the code and label pairs that the field expects, in
 * the same order.
 */
#include "features/shop/presentation/secteurs_d_activite.h"

#include "features/shop/data/shop_repository.h"

namespace {

QCoro::Task<QList<BusinessSectorField::Sector>> secteursDe(ShopRepository* shops)
{
    auto fetching = shops->fetchBusinessSectors();
    const QList<BusinessSector> sectors = co_await std::move(fetching);
    QList<BusinessSectorField::Sector> choices;
    for (const BusinessSector& sector : sectors)
        choices.append({ sector.code, sector.label });
    co_return choices;
}

} // namespace

BusinessSectorField::Loader chargeurDeSecteurs(ShopRepository& shops)
{
    // The loader holds only this pointer, so the repository must outlive it. Each call starts a
    // new fetch.
    ShopRepository* repository = &shops;
    return [repository] { return secteursDe(repository); };
}
