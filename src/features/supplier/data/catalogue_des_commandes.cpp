/*
 * Gives the supplier screens a shop's products and variants from the catalogue repository's local
 * copy, and refreshes that copy from the backend on request. The provider builds the object over
 * the container's repository, which is held by reference and must outlive it.
 */
#include "features/supplier/data/catalogue_des_commandes.h"

#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"

CatalogueLocalDesCommandes::CatalogueLocalDesCommandes(CatalogRepository& catalog) : m_catalog(catalog)
{
}

QCoro::Task<QList<Product>> CatalogueLocalDesCommandes::produits(QString shopId, bool includeInactive)
{
    auto reading = m_catalog.localProducts(shopId, includeInactive);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<ProductVariant>> CatalogueLocalDesCommandes::variantes(QString shopId)
{
    auto reading = m_catalog.localVariantsOfShop(shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<> CatalogueLocalDesCommandes::rafraichir(QString shopId)
{
    auto refreshing = m_catalog.refreshFromBackend(shopId, true);
    co_await std::move(refreshing);
}

const Provider<CatalogueDesCommandes> catalogueDesCommandesProvider(
    "catalogueDesCommandesProvider", [](ProviderContainer& c) -> std::unique_ptr<CatalogueDesCommandes> {
        return std::make_unique<CatalogueLocalDesCommandes>(c.read(catalogRepositoryProvider));
    });

bool produitCommandable(const Product& product)
{
    // The label of the first axis alone decides whether a product has variants; an inactive
    // product is refused whatever its other fields.
    return product.active && !product.variantAxis1Label && !product.tracksBatches && !product.isService;
}
