#include "features/catalog/domain/product_search.h"

QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return QList<Product>(products.cbegin(), products.cend());
    QList<Product> found;
    for (const Product& product : products) {
        if (product.name.toLower().contains(q) || (product.barcode && product.barcode->toLower().contains(q)))
            found.append(product);
    }
    return found;
}
