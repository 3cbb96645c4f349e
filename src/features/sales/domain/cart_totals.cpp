/*
 * Works out what a cart costs: cartTotals sums the lines, bounds the discount against that sum,
 * then takes it off. shareAfterDiscount carries the same reduction over to a part of the goods.
 */
#include "features/sales/domain/cart_totals.h"

#include <algorithm>
#include <cmath>

double cartSubtotal(const QList<CartLine>& lines)
{
    double sum = 0;
    for (const CartLine& line : lines)
        sum += line.lineTotal();
    return sum;
}

double boundedDiscountValue(const QString& type, double value, double subtotal)
{
    // Replaced before clamping because NaN would pass through std::clamp and positive infinity
    // would become the largest discount.
    const double finite = std::isfinite(value) ? value : 0;
    if (type == QLatin1String("PERCENTAGE"))
        return std::clamp(finite, 0.0, 100.0);
    return std::clamp(finite, 0.0, std::max(subtotal, 0.0));
}

CartTotals cartTotals(const QList<CartLine>& lines, const QString& discountType, double discountValue)
{
    CartTotals totals;
    totals.subtotal = cartSubtotal(lines);
    const double bounded = boundedDiscountValue(discountType, discountValue, totals.subtotal);
    // On a subtotal of 2500, "FIXED" 3000 is bounded to 2500 and leaves 0, while "PERCENTAGE" 10
    // takes off 250 and leaves 2250.
    if (discountType == QLatin1String("FIXED"))
        totals.discountAmount = bounded;
    else if (discountType == QLatin1String("PERCENTAGE"))
        totals.discountAmount = totals.subtotal * bounded / 100;
    totals.total = std::max(0.0, totals.subtotal - totals.discountAmount);
    return totals;
}

QString discountLabel(const QString& discountType)
{
    return discountType == QLatin1String("PERCENTAGE") ? QStringLiteral("Remise (%)") : QStringLiteral("Remise");
}

double shareAfterDiscount(double amount, double subtotal, double total)
{
    // With a subtotal of 1000 and a total of 900, goods worth 400 come to 360. The first test also
    // keeps the division away from zero.
    if (subtotal > 0 && total != subtotal)
        return amount * total / subtotal;
    return amount;
}
