/*
 * Adds the balance (0 when unknown), the pending credit and this credit: under a limit of 10000,
 * 8000 + 1500 + 600 projects 10100 and warns.
 */
#include "features/sales/domain/credit_limit_check.h"

#include "features/sales/domain/payment_balance.h"

std::optional<CreditLimitCheck> checkCreditLimit(
    std::optional<double> limit, std::optional<double> balance, double creditAmount, double pendingCredit)
{
    if (!limit || creditAmount <= 0)
        return std::nullopt;
    const double projected = balance.value_or(0) + pendingCredit + creditAmount;
    if (projected > *limit + kCentime)
        return CreditLimitCheck { *limit, projected };
    return std::nullopt;
}
