#pragma once

#include "features/catalog/domain/product.h"

#include <QList>
#include <QString>

// The products whose name or barcode contains the query (trimmed, case ignored), in the given order;
// a blank query keeps them all.
QList<Product> filterProductsBySearch(const QList<Product>& products, const QString& query);
// Whether the product's name or barcode contains the query, already trimmed and in lower case.
bool productMatchesSearch(const Product& product, const QString& loweredQuery);
