#include "features/sales/domain/sale_payload.h"

#include "core/validation/champs_json.h"

namespace {

const char* const kItems = "items";
const char* const kPayments = "payments";

// An identifier that is not text names nothing, as the readers of a stored sale have always taken it.
template <typename T>
champs_json::Champ<SalePayloadItem> identifier(champs_json::Champ<SalePayloadItem> c, T SalePayloadItem::*membre)
{
    c.lire = [membre](SalePayloadItem& r, const QJsonValue& v) { r.*membre = v.isString() ? T(v.toString()) : T {}; };
    return c;
}

// What is not given is left out, as the server has always received it. Read back, a quantity or a price of
// another kind refuses the payload; an absent value reads as its kind's empty value.
const QList<champs_json::Champ<SalePayloadItem>>& saleItemFields()
{
    using namespace champs_json;
    using R = SalePayloadItem;
    static const QList<champs_json::Champ<R>> champs { identifier(champ("productId", &R::productId), &R::productId),
        identifier(omisSiAbsent("variantId", &R::variantId), &R::variantId),
        identifier(omisSiAbsent("partId", &R::partId), &R::partId), requis("quantity", &R::quantity),
        omisSiVide(champ("serialNumbers", &R::serialNumbers), &R::serialNumbers),
        omisSiAbsent("unitPrice", &R::unitPrice) };
    return champs;
}

const QList<champs_json::Champ<SalePayloadDiscount>>& saleDiscountFields()
{
    using namespace champs_json;
    using R = SalePayloadDiscount;
    static const QList<champs_json::Champ<R>> champs { requis("type", &R::type), requis("value", &R::value) };
    return champs;
}

// A list as the readers of a stored sale have always taken it: anything but a list has no elements, and an
// element that is not an object is passed over; so is a payment without its method or its amount, which
// counts in no total. Written as every other field.
template <typename T>
champs_json::Champ<SalePayload> storedList(const char* cle, QList<T> SalePayload::*membre, bool passOverUnreadable)
{
    champs_json::Champ<SalePayload> c = champs_json::champ(cle, membre);
    c.lire = [membre, passOverUnreadable](SalePayload& r, const QJsonValue& v) {
        (r.*membre).clear();
        for (const QJsonValue& element : v.toArray()) {
            if (!element.isObject())
                continue;
            try {
                (r.*membre).append(T::fromJson(element.toObject()));
            } catch (const ArgumentError&) {
                if (!passOverUnreadable)
                    throw;
            }
        }
    };
    return c;
}

const champs_json::Champ<SalePayload>& paymentsField()
{
    static const champs_json::Champ<SalePayload> champ = storedList(kPayments, &SalePayload::payments, true);
    return champ;
}

const QList<champs_json::Champ<SalePayload>>& saleFields()
{
    using namespace champs_json;
    using R = SalePayload;
    static const QList<champs_json::Champ<R>> champs { requis("clientSaleId", &R::clientSaleId), paymentsField(),
        omisSiAbsent("discount", &R::discount), exige(storedList(kItems, &R::items, false)),
        omisSiAbsent("customerId", &R::customerId), omisSiAbsent("dueDate", &R::dueDate),
        omisSiAbsent("clientCashSessionId", &R::clientCashSessionId), omisSiAbsent("cashReceived", &R::cashReceived) };
    return champs;
}

} // namespace

SalePayloadItem SalePayloadItem::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, saleItemFields());
}

QJsonObject SalePayloadItem::toJson() const
{
    return champs_json::ecrire(*this, saleItemFields());
}

SalePayloadDiscount SalePayloadDiscount::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, saleDiscountFields());
}

QJsonObject SalePayloadDiscount::toJson() const
{
    return champs_json::ecrire(*this, saleDiscountFields());
}

double SalePayload::paidAmount() const
{
    double total = 0;
    for (const SalePayment& payment : payments)
        total += payment.amount;
    return total;
}

SalePayload SalePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, saleFields());
}

QJsonObject SalePayload::toJson() const
{
    return champs_json::ecrire(*this, saleFields());
}

QList<SalePayment> SalePayload::paymentsThatRead(const QJsonObject& json)
{
    return champs_json::lire(json, QList<champs_json::Champ<SalePayload>> { paymentsField() }).payments;
}

std::optional<double> SalePayload::amountThatReads(const QJsonObject& json)
{
    const QList<SalePayment> payments = paymentsThatRead(json);
    const QJsonValue stored = json.value(QLatin1String(kPayments));
    if (payments.isEmpty() && !(stored.isArray() && stored.toArray().isEmpty()))
        return std::nullopt;
    double total = 0;
    for (const SalePayment& payment : payments)
        total += payment.amount;
    return total;
}

QList<SalePayloadItem> SalePayload::itemsForStock(const QJsonObject& json)
{
    QList<SalePayloadItem> items;
    const QString serialNumbers = QStringLiteral("serialNumbers");
    const QString unitPrice = QStringLiteral("unitPrice");
    const QString quantity = QStringLiteral("quantity");
    for (const QJsonValue& element : json.value(QLatin1String(kItems)).toArray()) {
        if (!element.isObject())
            continue;
        champs_json::PastDamage pastDamage;
        const QJsonObject line = element.toObject();
        SalePayloadItem item = SalePayloadItem::fromJson(line);
        QStringList unread = pastDamage.unreadKeys();
        // The sending needs a quantity; the stock reads a missing one as nothing taken.
        if (champs_json::absent(line.value(quantity)))
            unread.removeAll(quantity);
        if (unread.contains(serialNumbers))
            item.serialNumbers.clear();
        unread.removeAll(serialNumbers);
        unread.removeAll(unitPrice); // the stock has no use for it
        if (!unread.isEmpty())
            champs::typeIncorrect(unread.constFirst());
        items.append(item);
    }
    return items;
}
