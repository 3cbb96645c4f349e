#include "features/sales/domain/payment_record.h"

#include <algorithm>
#include <cmath>

bool PaymentRecord::paysWith(const QString& method) const
{
    return std::any_of(
        payments.cbegin(), payments.cend(), [&method](const SalePayment& payment) { return payment.method == method; });
}
std::optional<double> montantSaisi(const QString& text)
{
    QString cleaned = text.trimmed();
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
