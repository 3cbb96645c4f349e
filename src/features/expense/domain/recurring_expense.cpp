#include "features/expense/domain/recurring_expense.h"

#include "core/validation/record_fields.h"

#include <cmath>

RecurringExpense RecurringExpense::fromJson(const QJsonObject& json)
{
    using namespace champs;
    RecurringExpense r;
    r.id = texte(json, QStringLiteral("id"));
    r.category = texte(json, QStringLiteral("category"));
    r.amount = nombre(json, QStringLiteral("amount"));
    r.currency = texteOu(json, QStringLiteral("currency"), QStringLiteral("XAF"));
    r.paymentMethod = texteOptionnel(json, QStringLiteral("paymentMethod"));
    r.note = texteOptionnel(json, QStringLiteral("note"));
    // The server may send 2.0: truncated, not refused.
    r.dayOfMonth = static_cast<int>(std::trunc(nombre(json, QStringLiteral("dayOfMonth"))));
    r.nextDueOn = instant(json, QStringLiteral("nextDueOn"));
    r.active = drapeau(json, QStringLiteral("active"), true);
    return r;
}
