/*
 * Reads a shop's stored rayon names and passes them through rayonsProposes to get the list to
 * offer.
 */
#include "features/catalog/presentation/rayons_de_la_boutique.h"

#include "features/catalog/domain/modele_import.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"

QCoro::Task<QStringList> lireLesRayonsDeLaBoutique(ProviderContainer& container, QString shopId)
{
    try {
        auto lecture = container.read(shopRepositoryProvider).cachedCategories(shopId);
        const std::optional<QList<ShopCategory>> rayons = co_await std::move(lecture);
        QStringList noms;
        // No stored list counts as an empty one, so rayonsProposes still runs; only an exception
        // skips it.
        for (const ShopCategory& rayon : rayons.value_or(QList<ShopCategory>()))
            noms.append(rayon.name);
        co_return rayonsProposes(noms);
    } catch (...) {
        co_return QStringList();
    }
}
