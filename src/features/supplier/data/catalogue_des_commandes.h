#pragma once

#include "core/local_db/database_helper.h"
#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

// What the order and reception screens read of a shop's catalogue. The catalogue repository does not offer
// its local reads yet; until it does, the device's catalogue tables are read here, as they are.
class CatalogueDesCommandes
{
public:
    virtual ~CatalogueDesCommandes() = default;

    // The shop's products, by name, the inactive ones too when asked.
    virtual QCoro::Task<QList<Product>> produits(QString shopId, bool includeInactive = false) = 0;
    // The shop's active variants, by product and axis values.
    virtual QCoro::Task<QList<ProductVariant>> variantes(QString shopId) = 0;
    // After a reception: the next catalogue read goes to the server.
    virtual QCoro::Task<> rafraichir(QString shopId) = 0;
};

class CatalogueLocalDesCommandes : public CatalogueDesCommandes
{
public:
    CatalogueLocalDesCommandes(DatabaseHelper& database, std::function<void()> relireAuProchainAcces);

    QCoro::Task<QList<Product>> produits(QString shopId, bool includeInactive = false) override;
    QCoro::Task<QList<ProductVariant>> variantes(QString shopId) override;
    QCoro::Task<> rafraichir(QString shopId) override;

private:
    DatabaseHelper& m_database;
    std::function<void()> m_relire;
};

extern const Provider<CatalogueDesCommandes> catalogueDesCommandesProvider;

// A product an order may name: active, without variants, batches or service.
bool produitCommandable(const Product& product);
