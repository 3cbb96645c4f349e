/*
 * Turns the server's JSON into sales with their lines, credit repayments and returns, and writes
 * returned items back to JSON. Each fromJson passes its object to champs_json::lire with a static
 * table that pairs keys with members, so a new key is read by adding an entry rather than parsing
 * code. The table of Sale takes in the nested lists, whose element types have readers of their
 * own.
 */
#include "features/sales/domain/sale.h"

#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>

SaleLineItem SaleLineItem::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SaleLineItem;
    // The table is built on the first call and reused for each later line, since it holds only
    // keys and member pointers, nothing from the object being read.
    static const QList<Champ<R>> fields { requis("productId", &R::productId), champ("variantId", &R::variantId),
        champ("partId", &R::partId), requis("quantity", &R::quantity), requis("unitPrice", &R::unitPrice),
        champ("productName", &R::productName), champ("category", &R::category), champ("variantLabel", &R::variantLabel),
        champLu("serialNumbers", &R::serialNumbers) };
    return lire(json, fields);
}

CreditRepayment CreditRepayment::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CreditRepayment;
    // recordedAt is named twice, once to be read and once to be converted; both pointers must name
    // the same member.
    static const QList<Champ<R>> fields { requis("method", &R::method), requis("amount", &R::amount),
        enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt) };
    return lire(json, fields);
}

// The comparison is exact, so "credit" in lower case reads as a refund, as does an empty text.
ReturnOutcome returnOutcomeFromWire(const QString& text)
{
    if (text == QLatin1String("CREDIT"))
        return ReturnOutcome::credit;
    if (text == QLatin1String("EXCHANGE"))
        return ReturnOutcome::exchange;
    return ReturnOutcome::refund;
}

QString returnOutcomeWire(ReturnOutcome outcome)
{
    switch (outcome) {
    case ReturnOutcome::credit:
        return QStringLiteral("CREDIT");
    case ReturnOutcome::exchange:
        return QStringLiteral("EXCHANGE");
    case ReturnOutcome::refund:
        // refund leaves the switch for the final return, which gives the function a result on
        // every path. With no default case, a compiler can warn when a new outcome is not handled
        // here.
        break;
    }
    return QStringLiteral("REFUND");
}

namespace {

// Reading and writing share this table, so a key renamed or added here changes both directions at
// once.
const QList<champs_json::Champ<ReturnedItem>>& fieldsOfAReturnedItem()
{
    using namespace champs_json;
    using R = ReturnedItem;
    // variantId and partId may be missing when read, and are left out of the written object when
    // they hold nothing.
    static const QList<Champ<R>> fields { requis("productId", &R::productId), omisSiAbsent("variantId", &R::variantId),
        omisSiAbsent("partId", &R::partId), requis("quantity", &R::quantity), champ("damaged", &R::damaged) };
    return fields;
}

} // namespace

ReturnedItem ReturnedItem::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, fieldsOfAReturnedItem());
}

QJsonObject ReturnedItem::toJson() const
{
    return champs_json::ecrire(*this, fieldsOfAReturnedItem());
}

SaleReturn SaleReturn::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SaleReturn;
    // The id is checked, but SaleReturn has no member to keep it.
    static const QList<Champ<R>> fields { exige(verifie<R, QString>("id")),
        exige(luPar("outcome", &R::outcome,
            [](const QJsonValue& value, const QString& key) {
                // The value is first read as text under its own key, and only that text is mapped;
                // the fallback to refund therefore concerns unknown texts, not values of another
                // type.
                return returnOutcomeFromWire(Codec<QString>::lire(value, key));
            })),
        requis("amount", &R::amount), champ("note", &R::note),
        enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt), champLu("items", &R::items) };
    return lire(json, fields);
}

Sale Sale::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Sale;
    // The fallbacks given here, "NONE" for discountType and true for settled, repeat the member
    // initialisers of Sale; change them together, or a sale read without these keys will differ
    // from a default one.
    static const QList<Champ<R>> fields { requis("id", &R::id), requis("shopId", &R::shopId),
        requis("subtotal", &R::subtotal), ou("discountType", &R::discountType, QStringLiteral("NONE")),
        champ("discountValue", &R::discountValue), champ("discountAmount", &R::discountAmount),
        champLu("payments", &R::payments), requis("totalAmount", &R::totalAmount), requis("currency", &R::currency),
        champLu("items", &R::items), champ("customerId", &R::customerId), champ("customerName", &R::customerName),
        champ("customerPhone", &R::customerPhone), champ("dueDate", &R::dueDate),
        champ("creditAmount", &R::creditAmount), champ("amountDue", &R::amountDue), ou("settled", &R::settled, true),
        champ("overdue", &R::overdue), champ("creditLimitExceeded", &R::creditLimitExceeded),
        champLu("creditRepayments", &R::creditRepayments), champ("netTotalAmount", &R::netTotalAmount),
        champ("priceAdjustment", &R::priceAdjustment), champLu("returns", &R::returns),
        champ("documentNumber", &R::documentNumber), champ("cancelled", &R::cancelled),
        champ("cancellable", &R::cancellable), champ("returnable", &R::returnable),
        enHeureLocale(requis("createdAt", &R::createdAt), &R::createdAt),
        enHeureLocale(champ("receivedAt", &R::receivedAt), &R::receivedAt),
        champ("createdByUserEmail", &R::createdByUserEmail), champ("cancelledByUserEmail", &R::cancelledByUserEmail),
        champ("cashReceived", &R::cashReceived), champ("changeGiven", &R::changeGiven),
        // Read only to refuse a malformed record.
        exige(verifie<R, QString>("clientSaleId")), verifie<R, QDateTime>("cancelledAt"),
        verifie<R, QString>("createdByUserId"), verifie<R, QString>("cancelledByUserId") };
    return lire(json, fields);
}

bool Sale::wasSyncedLate() const
{
    // The presence test must come first, because dereferencing an empty optional is undefined. The
    // limit itself is not late: made at 10:00:00 and received at 10:05:00 gives 300 and false,
    // while 10:05:01 gives 301 and true. A reception earlier than the creation, as when the
    // device's clock runs ahead, gives a negative count and so false.
    return receivedAt && createdAt.secsTo(*receivedAt) > lateAfterSeconds;
}
