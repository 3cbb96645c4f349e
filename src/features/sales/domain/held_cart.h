#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_list.h"
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/cart_totals.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

// A cart put aside at the counter. It lives only on this device, reserves no stock and records nothing.
struct HeldCart
{
    QString id;
    QString shopId;
    std::optional<QString> label;
    QList<CartLine> lines;
    QString discountType = QStringLiteral("NONE");
    double discountValue = 0;
    QDateTime heldAt;

    CartTotals totals() const;
    double subtotal() const { return totals().subtotal; }
    double discountAmount() const { return totals().discountAmount; }
    double total() const { return totals().total; }
    // The seller's cue, or "Panier de 09h05" from the time it was held.
    QString displayLabel() const;

    QVariantMap toRow() const;
    // Throws ArgumentError when the lines cannot be read.
    static HeldCart fromRow(const QVariantMap& row);
};

// One held line that came back smaller (or not at all) because its stock was sold meanwhile.
struct CartLineAdjustment
{
    QString label;
    double heldQuantity = 0;
    double keptQuantity = 0;
};

struct HeldCartRevalidation
{
    QList<CartLine> lines;
    QList<CartLineAdjustment> adjustments;
};

// Serves the held lines, in order, from the stock still free; lines sharing one article share its stock.
HeldCartRevalidation revalidateHeldCartLines(const QList<CartLine>& lines,
    const std::optional<QSet<QString>>& availableSerialNumbers, const QHash<QString, double>& productCeilings,
    const QHash<QString, double>& variantStock);

// The stock of the simple products (no variant axis, not composed, not a service), by identifier.
QHash<QString, double> plafondsDeStockPourReprise(const ProductList& products);

// The discount value as the counter's field shows it: "0", or a decimal with a point ("10.0", "12.5").
QString texteDeRemiseReprise(double value);
