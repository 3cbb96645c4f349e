#include "features/catalog/domain/product_search.h"

bool productMatchesSearch(const Product& product, const QString& loweredQuery)
{
    return product.name.contains(loweredQuery, Qt::CaseInsensitive)
        || (product.barcode && product.barcode->contains(loweredQuery, Qt::CaseInsensitive));
}

QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return QList<Product>(products.cbegin(), products.cend());
    QList<Product> found;
    for (const Product& product : products) {
        if (productMatchesSearch(product, q))
            found.append(product);
    }
    return found;
}
