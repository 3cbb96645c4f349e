#pragma once

// Quantities are decimals: one above the stock by less than this is the stock itself, not beyond it.
inline constexpr double toleranceDeStock = 0.0001;

// The quantity goes beyond the stock by more than the tolerance.
inline bool depasseLeStock(double quantity, double stock)
{
    return quantity - stock > toleranceDeStock;
}
