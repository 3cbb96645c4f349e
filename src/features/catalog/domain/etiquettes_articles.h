#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"

#include <QList>
#include <QString>
#include <optional>

// One catalogue item a price label can be printed for: a product, a variant or a part.
struct ArticleEtiquette
{
    QString key; // product id; "id/variant id" for a variant; "id/morceau:part id" for a part
    QString name;
    std::optional<QString> detail;
    double price = 0;
    double stock = 0;
    std::optional<QString> barcode;
    bool estUnMorceau = false;

    bool aUnCode() const { return barcode && !barcode->trimmed().isEmpty(); }
};

// The labellable items, in catalogue order: active products that are not services, each followed by its
// active parts; a product with variants only through its active variants.
QList<ArticleEtiquette> articlesEtiquetables(const QList<Product>& products, const QList<ProductVariant>& variants);
