/*
 * Turns the API's JSON into an expense or into a line of the mixed money-out history. Each reader
 * ties JSON keys to members in a table built once, then passes the object and that table to the
 * common reader.
 */
#include "features/expense/domain/expense.h"

#include "core/validation/champs_json.h"

Expense Expense::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Expense;
    // An instant names its member twice, once for the field that reads it and once for the wrapper
    // that puts it in local time. A new instant needs the same wrapper, or it would break the rule
    // that this struct holds local times.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("shopId", &R::shopId),
        requis("organizationId", &R::organizationId), requis("category", &R::category), requis("amount", &R::amount),
        requis("currency", &R::currency), champ("note", &R::note), champ("paymentMethod", &R::paymentMethod),
        requis("hasReceiptPhoto", &R::hasReceiptPhoto),
        enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt), champ("cancelled", &R::cancelled),
        champ("cancellable", &R::cancellable), enHeureLocale(champ("cancelledAt", &R::cancelledAt), &R::cancelledAt),
        champ("cancelledByUserId", &R::cancelledByUserId), champ("cancelledByUserEmail", &R::cancelledByUserEmail),
        champ("editable", &R::editable), enHeureLocale(champ("lastEditedAt", &R::lastEditedAt), &R::lastEditedAt),
        champ("lastEditedByUserId", &R::lastEditedByUserId),
        champ("lastEditedByUserEmail", &R::lastEditedByUserEmail) };
    return lire(json, champs);
}

CombinedHistoryEntry CombinedHistoryEntry::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CombinedHistoryEntry;
    // The type is kept as the text received, so one that matches none of the three known kinds
    // makes isExpense, isSupplierPayment and isLoss all false. The amount stays optional because a
    // loss may have none; showing it as 0 would hide that.
    static const QList<Champ<R>> champs { requis("type", &R::type), requis("id", &R::id),
        champ("category", &R::category), champ("lossReason", &R::lossReason), champ("supplierName", &R::supplierName),
        champ("paymentMethod", &R::paymentMethod), champ("amount", &R::amount), requis("currency", &R::currency),
        champ("note", &R::note), requis("hasReceiptPhoto", &R::hasReceiptPhoto),
        enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt), champ("cancelled", &R::cancelled),
        champ("cancellable", &R::cancellable), champ("editable", &R::editable),
        // Checked, not kept.
        verifie<R, QString>("productId") };
    return lire(json, champs);
}
