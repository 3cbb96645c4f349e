#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"

#include <optional>

// A product of "shop-1" named after its id, as the device's catalogue keeps it.
inline Product produitDeTest(const QString& id, double stock, double minimum,
    std::optional<QDateTime> expiry = std::nullopt, bool active = true, bool batches = false)
{
    Product p;
    p.id = id;
    p.shopId = QStringLiteral("shop-1");
    p.name = QStringLiteral("Produit ") + id;
    p.currency = QStringLiteral("XAF");
    p.currentStock = stock;
    p.minStock = minimum;
    p.expiryDate = expiry;
    p.active = active;
    p.tracksBatches = batches;
    return p;
}

// A product of `rayon`, carrying `barcode` when one is given.
inline Product produitDeRayon(const QString& id, const QString& rayon, double stock, const QString& barcode = {})
{
    Product p = produitDeTest(id, stock, 0);
    p.category = rayon;
    if (!barcode.isEmpty())
        p.barcode = barcode;
    return p;
}

// A part of the composed product "p1", sold 500 apiece, `perUnit` of it in a complete unit.
inline ProductPart morceauDeTest(
    const QString& id, const QString& name, double perUnit, double stock, bool active = true)
{
    ProductPart part;
    part.id = id;
    part.productId = QStringLiteral("p1");
    part.name = name;
    part.salePrice = 500;
    part.quantityPerUnit = perUnit;
    part.currentStock = stock;
    part.active = active;
    return part;
}
