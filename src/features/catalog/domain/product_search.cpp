#include "features/catalog/domain/product_search.h"

#include "core/local_db/recherche_pliee.h"

#include <QtConcurrent>
#include <algorithm>
#include <numeric>
#include <vector>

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

ProductList productsMatchingSearch(const QList<Product>& products, const QString& query)
{
    const QString q = plierPourRecherche(query.trimmed());
    if (q.isEmpty())
        return products;
    // A long list is matched in slices on several threads: a keystroke waits for the slowest slice only.
    static constexpr qsizetype kProductsPerSlice = 4096;
    std::vector<QList<int>> matches(size_t((products.size() + kProductsPerSlice - 1) / kProductsPerSlice));
    const auto match = [&](size_t slice) {
        const qsizetype end = std::min(products.size(), qsizetype(slice + 1) * kProductsPerSlice);
        for (qsizetype i = qsizetype(slice) * kProductsPerSlice; i < end; ++i) {
            if (productMatchesSearch(products.at(i), q))
                matches[slice].append(int(i));
        }
    };
    if (matches.size() < 2) {
        for (size_t slice = 0; slice < matches.size(); ++slice)
            match(slice);
    } else {
        std::vector<size_t> slices(matches.size());
        std::iota(slices.begin(), slices.end(), size_t(0));
        QtConcurrent::blockingMap(slices, match);
    }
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
