#include "features/catalog/domain/product_search.h"

#include "core/local_db/recherche_pliee.h"

bool productMatchesSearch(const Product& product, const QString& foldedQuery)
{
    return contientLaRecherche(product.name, foldedQuery)
        || (product.barcode && contientLaRecherche(*product.barcode, foldedQuery));
}

QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query)
{
    const QString q = plierPourRecherche(query.trimmed());
    // No search: the same list, shared rather than copied product by product.
    if (q.isEmpty())
        return products;
    QList<Product> found;
    for (const Product& product : products) {
        if (productMatchesSearch(product, q))
            found.append(product);
    }
    return found;
}
