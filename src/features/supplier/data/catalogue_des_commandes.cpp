#include "features/supplier/data/catalogue_des_commandes.h"

#include "core/local_db/local_database.h"
#include "features/catalog/data/catalog_providers.h"

CatalogueLocalDesCommandes::CatalogueLocalDesCommandes(DatabaseHelper& database, std::function<void()> relire)
    : m_database(database), m_relire(std::move(relire))
{
}

QCoro::Task<QList<Product>> CatalogueLocalDesCommandes::produits(QString shopId, bool includeInactive)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto reading = db->rawQuery(QStringLiteral("SELECT * FROM products WHERE shop_id = ?")
            + (includeInactive ? QString() : QStringLiteral(" AND active = 1")) + QStringLiteral(" ORDER BY name"),
        { shopId });
    const SqlRows rows = co_await std::move(reading);
    QList<Product> products;
    for (const SqlRow& row : rows)
        products << Product::fromRow(row);
    co_return products;
}

QCoro::Task<QList<ProductVariant>> CatalogueLocalDesCommandes::variantes(QString shopId)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto reading = db->rawQuery(QStringLiteral("SELECT * FROM product_variants WHERE shop_id = ? AND active = 1 "
                                               "ORDER BY product_id, axis1_value, axis2_value"),
        { shopId });
    const SqlRows rows = co_await std::move(reading);
    QList<ProductVariant> variants;
    for (const SqlRow& row : rows)
        variants << ProductVariant::fromRow(row);
    co_return variants;
}

QCoro::Task<> CatalogueLocalDesCommandes::rafraichir(QString)
{
    if (m_relire)
        m_relire();
    co_return;
}

const Provider<CatalogueDesCommandes> catalogueDesCommandesProvider(
    "catalogueDesCommandesProvider", [](ProviderContainer& c) -> std::unique_ptr<CatalogueDesCommandes> {
        ProviderContainer* container = &c;
        return std::make_unique<CatalogueLocalDesCommandes>(DatabaseHelper::instance(),
            [container] { container->read(catalogRepositoryProvider).oublierLesRelectures(); });
    });

bool produitCommandable(const Product& product)
{
    return product.active && !product.variantAxis1Label && !product.tracksBatches && !product.isService;
}
