/*
 * Sorts differences between doubles with a tolerance of kCentime, so rounding noise, as in 0.1 +
 * 0.2 against 0.3, still counts as exact.
 */
#include "features/sales/domain/payment_balance.h"

#include <cmath>

bool paysExactly(double entered, double total)
{
    return std::abs(entered - total) < kCentime;
}

CashBalance cashBalanceOf(double receivedLessDue)
{
    if (receivedLessDue >= kCentime)
        return CashBalance::changeToGive;
    if (receivedLessDue >= -kCentime)
        return CashBalance::exact;
    return CashBalance::missing;
}
