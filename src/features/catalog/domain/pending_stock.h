#pragma once

#include "core/sync/pending_operation.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/stock_batch.h"

#include <QList>
#include <QSet>
#include <QString>

// The stock as it will be once the unsent operations reach the server, computed at every read and never
// stored, from what each operation's feature says it does (pending_stock_effects.h). Each function takes the
// unsent operations oldest first and returns the records in their order; with nothing to correct it returns
// the very list it was given. A payload without its declared shape throws ArgumentError.

// Products: unsent sales, stock movements and supplier receptions. A list handed over whole is corrected in place.
QList<Product> produitsAvecStockEnAttente(const QList<PendingOperation>& operations, QList<Product> produits);
// Variants: unsent sales of their variant.
QList<ProductVariant> variantsAvecStockEnAttente(
    const QList<PendingOperation>& operations, const QList<ProductVariant>& variantes);
// Parts: unsent sales of the part itself, or of complete units of its product.
QList<ProductPart> morceauxAvecStockEnAttente(
    const QList<PendingOperation>& operations, const QList<ProductPart>& morceaux);
// Batches: unsent sales, taken first expired, first out; what no batch covers is dropped.
QList<StockBatch> lotsAvecStockEnAttente(const QList<PendingOperation>& operations, const QList<StockBatch>& lots);

// The serial numbers of the product that these unsent sales take out of the shop.
QSet<QString> numerosVendusEnAttente(const QList<PendingOperation>& operations, const QString& productId);

// The products that these unsent sales, stock movements and receptions touch.
QSet<QString> produitsTouchesParLesGestes(const QList<PendingOperation>& operations);

// The operation types that correct a shop's product stock: those declared in PendingStockEffects.
QStringList typesDesGestesDeStock();
