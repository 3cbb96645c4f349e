#pragma once

#include "features/sales/domain/cart_line.h"

#include <QList>
#include <QString>

// The cart's discount as the counter holds it: "FIXED" (money) or "PERCENTAGE", and the typed value.
struct SaleDiscount
{
    QString type;
    double value = 0;
};

// What a cart comes to: the sum of its lines, what its discount takes off, and what is left to pay.
struct CartTotals
{
    double subtotal = 0;
    double discountAmount = 0;
    double total = 0;
};

// The sum of the lines' totals, each at its applied (retail or wholesale) unit price.
double cartSubtotal(const QList<CartLine>& lines);

// What the customer paid against: a percentage within 0 and 100, any other discount within 0 and the
// subtotal; a value that is not a finite number counts as 0.
double boundedDiscountValue(const QString& type, double value, double subtotal);

// The one arithmetic of the counter, the held carts, the sale sent and the receipt: "FIXED" takes the bounded
// amount off, "PERCENTAGE" the bounded share of the subtotal, "NONE" (or any other type) nothing; the total
// never goes below 0.
CartTotals cartTotals(const QList<CartLine>& lines, const QString& discountType, double discountValue);

// The discount's name beside its amount on a receipt or a ticket: "Remise (%)" for a percentage, "Remise" for
// any other.
QString discountLabel(const QString& discountType);

// What `amount` of goods of a sale comes to once the sale's discount is shared out over its lines: lowered
// in the proportion of `total` to `subtotal`; unchanged when the subtotal is not above 0 or equals the total.
double shareAfterDiscount(double amount, double subtotal, double total);
