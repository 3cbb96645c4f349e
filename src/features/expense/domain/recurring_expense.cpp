/*
 * Reads a recurring expense from JSON through a table that ties each key to the member it fills.
 */
#include "features/expense/domain/recurring_expense.h"

#include "core/validation/champs_json.h"

RecurringExpense RecurringExpense::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = RecurringExpense;
    // Built on the first call and shared by later ones, which works because it holds keys, member
    // pointers and defaults, nothing from json.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("category", &R::category),
        requis("amount", &R::amount), ou("currency", &R::currency, QStringLiteral("XAF")),
        champ("paymentMethod", &R::paymentMethod), champ("note", &R::note),
        // The server may send 2.0: truncated, not refused.
        exige(luPar("dayOfMonth", &R::dayOfMonth, partieEntiere)), requis("nextDueOn", &R::nextDueOn),
        ou("active", &R::active, true) };
    return lire(json, champs);
}
