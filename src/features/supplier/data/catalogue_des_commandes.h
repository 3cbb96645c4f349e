#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// What the order and reception screens read of a shop's catalogue (an interface, so that their tests can
// give a catalogue of their own).
class CatalogueDesCommandes
{
public:
    virtual ~CatalogueDesCommandes() = default;

    // The shop's products, by name, the inactive ones too when asked.
    virtual QCoro::Task<QList<Product>> produits(QString shopId, bool includeInactive = false) = 0;
    // The shop's active variants, by product and axis values.
    virtual QCoro::Task<QList<ProductVariant>> variantes(QString shopId) = 0;
    // After a reception: the catalogue is read again from the server.
    virtual QCoro::Task<> rafraichir(QString shopId) = 0;
};

class CatalogRepository;

// The catalogue repository's local copy and refresh.
class CatalogueLocalDesCommandes : public CatalogueDesCommandes
{
public:
    explicit CatalogueLocalDesCommandes(CatalogRepository& catalog);

    QCoro::Task<QList<Product>> produits(QString shopId, bool includeInactive = false) override;
    QCoro::Task<QList<ProductVariant>> variantes(QString shopId) override;
    QCoro::Task<> rafraichir(QString shopId) override;

private:
    CatalogRepository& m_catalog;
};

extern const Provider<CatalogueDesCommandes> catalogueDesCommandesProvider;

// A product an order may name: active, without variants, batches or service.
bool produitCommandable(const Product& product);
