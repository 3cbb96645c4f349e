#include "features/catalog/domain/product_search.h"

#include "core/local_db/recherche_pliee.h"

bool productMatchesSearch(const Product& product, const QString& foldedQuery)
{
    return contientLaRecherche(product.name, foldedQuery)
        || (product.barcode && contientLaRecherche(*product.barcode, foldedQuery));
}

QStringList productSearchTexts(const Product& product)
{
    QStringList texts { product.name };
    if (product.barcode)
        texts.append(*product.barcode);
    return texts;
}

QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query)
{
    const QString q = plierPourRecherche(query.trimmed());
    // No search: the same list, shared rather than copied product by product.
    if (q.isEmpty())
        return products;
    // Matched first, then copied once into a list of the right size: a growing list of products copies them
    // again at each growth.
    QList<qsizetype> matches;
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (productMatchesSearch(products.at(i), q))
            matches.append(i);
    }
    if (matches.size() == products.size())
        return products;
    QList<Product> found;
    found.reserve(matches.size());
    for (const qsizetype i : matches)
        found.append(products.at(i));
    return found;
}
