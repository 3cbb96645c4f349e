#include "features/sales/domain/credit_limit_check.h"

std::optional<CreditLimitCheck> checkCreditLimit(
    std::optional<double> limit, std::optional<double> balance, double creditAmount, double pendingCredit)
{
    if (!limit || creditAmount <= 0)
        return std::nullopt;
    const double projected = balance.value_or(0) + pendingCredit + creditAmount;
    if (projected > *limit + 0.01)
        return CreditLimitCheck { *limit, projected };
    return std::nullopt;
}
