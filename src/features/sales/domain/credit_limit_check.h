#pragma once

#include <optional>

// A credit sale that would take the customer above the credit limit.
struct CreditLimitCheck
{
    double limit = 0;
    double projectedBalance = 0;
};

// The warning when balance + pending credit + this credit exceeds the limit by more than 0.01; none without
// a limit or without credit. Never a refusal: the sale may still go through.
std::optional<CreditLimitCheck> checkCreditLimit(
    std::optional<double> limit, std::optional<double> balance, double creditAmount, double pendingCredit);
