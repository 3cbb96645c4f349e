#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_list.h"

#include <QList>
#include <QString>
#include <QStringList>

// The products whose name or barcode contains the query (trimmed, compared as every search of the device
// compares, see plierPourRecherche), in the given order; a blank query keeps them all.
QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query);
// The same products read in place among `products`, none copied: the list itself for a blank query.
ProductList productsMatchingSearch(const QList<Product>& products, const QString& query);
// Whether the product's name or barcode contains the query, already trimmed and folded by plierPourRecherche.
bool productMatchesSearch(const Product& product, const QString& foldedQuery);
// The texts a search of products looks in: the name, and the barcode when there is one.
QStringList productSearchTexts(const Product& product);
