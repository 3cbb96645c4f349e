/*
 * Flattens products, their parts and their variants into one list of label items. Active variants
 * are first grouped by product id, then the products are walked in order and each takes its own
 * from the group, so items follow the product list.
 */
#include "features/catalog/domain/etiquettes_articles.h"

#include <QHash>

QList<ArticleEtiquette> articlesEtiquetables(const QList<Product>& products, const QList<ProductVariant>& variants)
{
    QHash<QString, QList<ProductVariant>> parProduit;
    for (const ProductVariant& variant : variants)
        if (variant.active)
            parProduit[variant.productId].append(variant);

    QList<ArticleEtiquette> articles;
    for (const Product& product : products) {
        if (!product.active || product.isService)
            continue;
        // The axis label decides, not the presence of variants: a product with an axis but no
        // active variant yields no item.
        if (!product.variantAxis1Label) {
            articles.append({ product.id, product.name, std::nullopt, product.salePrice, product.stockOnHand(),
                product.barcode, false });
            for (const ProductPart& part : product.parts)
                if (part.active)
                    articles.append({ product.id + QStringLiteral("/morceau:") + part.id, product.name, part.name,
                        part.salePrice, part.currentStock, part.barcode, true });
            continue;
        }
        for (const ProductVariant& variant : parProduit.value(product.id)) {
            QString detail = variant.axis1Value;
            // Values "M" and "Rouge" give "M / Rouge"; an empty second value leaves "M".
            if (variant.axis2Value && !variant.axis2Value->isEmpty())
                detail += QStringLiteral(" / ") + *variant.axis2Value;
            articles.append({ product.id + QLatin1Char('/') + variant.id, product.name, detail, variant.salePrice,
                variant.currentStock, variant.barcode, false });
        }
    }
    return articles;
}
