/*
 * Looks for an exact, case-sensitive match of the method code; an empty payment list gives false.
 */
#include "features/sales/domain/payment_record.h"

#include <algorithm>

bool PaymentRecord::paysWith(const QString& method) const
{
    return std::any_of(
        payments.cbegin(), payments.cend(), [&method](const SalePayment& payment) { return payment.method == method; });
}
