/*
 * Finds products by name or barcode. The query is trimmed and folded once, then long lists are
 * matched slice by slice into positions, which become a ProductList reading the given products in
 * place. filterProductsBySearch runs the same search and turns the result into a plain list.
 */
#include "features/catalog/domain/product_search.h"

#include "core/async/for_each_slice.h"
#include "core/local_db/recherche_pliee.h"

#include <vector>

bool productMatchesSearch(const Product& product, const QString& foldedQuery)
{
    return contientLaRecherche(product.name, foldedQuery)
        || (product.barcode && contientLaRecherche(*product.barcode, foldedQuery));
}

QStringList productSearchTexts(const Product& product)
{
    // These are the fields productMatchesSearch compares; the two must change together to stay in
    // agreement.
    QStringList texts { product.name };
    if (product.barcode)
        texts.append(*product.barcode);
    return texts;
}

ProductList productsMatchingSearch(const QList<Product>& products, const QString& query)
{
    const QString q = plierPourRecherche(query.trimmed());
    if (q.isEmpty())
        return products;
    // A long list is matched in slices on several threads: a keystroke waits for the slowest slice only.
    static constexpr qsizetype kProductsPerSlice = 4096;
    // One result list per slice, rounded up: 10,000 products need 3.
    std::vector<QList<int>> matches(size_t((products.size() + kProductsPerSlice - 1) / kProductsPerSlice));
    forEachSlice(products.size(), kProductsPerSlice, [&](qsizetype begin, qsizetype end) {
        // Each slice appends only to its own list, so the threads need no lock.
        QList<int>& inSlice = matches[size_t(begin / kProductsPerSlice)];
        for (qsizetype i = begin; i < end; ++i) {
            if (productMatchesSearch(products.at(i), q))
                inSlice.append(int(i));
        }
    });
    // Joining the slices in order keeps the positions ascending, as keeping() requires.
    QList<int> positions;
    for (QList<int>& slice : matches)
        positions.append(std::move(slice));
    if (positions.size() == products.size())
        return products;
    return ProductList(products).keeping(std::move(positions));
}

QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query)
{
    return productsMatchingSearch(products, query).toList();
}
