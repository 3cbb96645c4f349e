#include "features/sales/domain/sale.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"

#include <QJsonArray>

using namespace champs;

namespace {

QDateTime localInstant(const QJsonObject& json, const QString& key)
{
    return instant(json, key).toLocalTime();
}

std::optional<QDateTime> optionalLocalInstant(const QJsonObject& json, const QString& key)
{
    const std::optional<QDateTime> read = instantOptionnel(json, key);
    if (!read)
        return std::nullopt;
    return read->toLocalTime();
}

// The elements of an optional array of objects, each read with `read`.
template <typename T, typename Read> QList<T> listOf(const QJsonObject& json, const QString& key, Read read)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw ArgumentError(key + QStringLiteral(" : liste attendue."));
    QList<T> items;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            throw ArgumentError(key + QStringLiteral(" : objet attendu."));
        items.append(read(element.toObject()));
    }
    return items;
}

QStringList textsOf(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw ArgumentError(key + QStringLiteral(" : liste attendue."));
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            throw ArgumentError(key + QStringLiteral(" : texte attendu."));
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

SaleLineItem SaleLineItem::fromJson(const QJsonObject& json)
{
    SaleLineItem item;
    item.productId = texte(json, QStringLiteral("productId"));
    item.variantId = texteOptionnel(json, QStringLiteral("variantId"));
    item.partId = texteOptionnel(json, QStringLiteral("partId"));
    item.quantity = nombre(json, QStringLiteral("quantity"));
    item.unitPrice = nombre(json, QStringLiteral("unitPrice"));
    item.productName = texteOptionnel(json, QStringLiteral("productName"));
    item.category = texteOptionnel(json, QStringLiteral("category"));
    item.variantLabel = texteOptionnel(json, QStringLiteral("variantLabel"));
    item.serialNumbers = textsOf(json, QStringLiteral("serialNumbers"));
    return item;
}

CreditRepayment CreditRepayment::fromJson(const QJsonObject& json)
{
    return { texte(json, QStringLiteral("method")), nombre(json, QStringLiteral("amount")),
        localInstant(json, QStringLiteral("recordedAt")) };
}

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
        break;
    }
    return QStringLiteral("REFUND");
}

ReturnedItem ReturnedItem::fromJson(const QJsonObject& json)
{
    ReturnedItem item;
    item.productId = texte(json, QStringLiteral("productId"));
    item.variantId = texteOptionnel(json, QStringLiteral("variantId"));
    item.partId = texteOptionnel(json, QStringLiteral("partId"));
    item.quantity = nombre(json, QStringLiteral("quantity"));
    item.damaged = drapeau(json, QStringLiteral("damaged"), false);
    return item;
}

QJsonObject ReturnedItem::toJson() const
{
    QJsonObject json { { QStringLiteral("productId"), productId } };
    if (variantId)
        json.insert(QStringLiteral("variantId"), *variantId);
    if (partId)
        json.insert(QStringLiteral("partId"), *partId);
    json.insert(QStringLiteral("quantity"), quantity);
    json.insert(QStringLiteral("damaged"), damaged);
    return json;
}

SaleReturn SaleReturn::fromJson(const QJsonObject& json)
{
    texte(json, QStringLiteral("id"));
    SaleReturn sale;
    sale.outcome = returnOutcomeFromWire(texte(json, QStringLiteral("outcome")));
    sale.amount = nombre(json, QStringLiteral("amount"));
    sale.note = texteOptionnel(json, QStringLiteral("note"));
    sale.recordedAt = localInstant(json, QStringLiteral("recordedAt"));
    sale.items = listOf<ReturnedItem>(json, QStringLiteral("items"), &ReturnedItem::fromJson);
    return sale;
}

Sale Sale::fromJson(const QJsonObject& json)
{
    Sale sale;
    sale.id = texte(json, QStringLiteral("id"));
    sale.shopId = texte(json, QStringLiteral("shopId"));
    sale.subtotal = nombre(json, QStringLiteral("subtotal"));
    sale.discountType = texteOu(json, QStringLiteral("discountType"), QStringLiteral("NONE"));
    sale.discountValue = nombreOu(json, QStringLiteral("discountValue"), 0);
    sale.discountAmount = nombreOu(json, QStringLiteral("discountAmount"), 0);
    sale.payments = listOf<SalePayment>(json, QStringLiteral("payments"), &SalePayment::fromJson);
    sale.totalAmount = nombre(json, QStringLiteral("totalAmount"));
    sale.currency = texte(json, QStringLiteral("currency"));
    sale.items = listOf<SaleLineItem>(json, QStringLiteral("items"), &SaleLineItem::fromJson);
    sale.customerId = texteOptionnel(json, QStringLiteral("customerId"));
    sale.customerName = texteOptionnel(json, QStringLiteral("customerName"));
    sale.customerPhone = texteOptionnel(json, QStringLiteral("customerPhone"));
    sale.dueDate = instantOptionnel(json, QStringLiteral("dueDate"));
    sale.creditAmount = nombreOu(json, QStringLiteral("creditAmount"), 0);
    sale.amountDue = nombreOu(json, QStringLiteral("amountDue"), 0);
    sale.settled = drapeau(json, QStringLiteral("settled"), true);
    sale.overdue = drapeau(json, QStringLiteral("overdue"), false);
    sale.creditLimitExceeded = drapeau(json, QStringLiteral("creditLimitExceeded"), false);
    sale.creditRepayments
        = listOf<CreditRepayment>(json, QStringLiteral("creditRepayments"), &CreditRepayment::fromJson);
    sale.netTotalAmount = nombreOptionnel(json, QStringLiteral("netTotalAmount"));
    sale.priceAdjustment = nombreOptionnel(json, QStringLiteral("priceAdjustment"));
    sale.returns = listOf<SaleReturn>(json, QStringLiteral("returns"), &SaleReturn::fromJson);
    sale.documentNumber = texteOptionnel(json, QStringLiteral("documentNumber"));
    sale.cancelled = drapeau(json, QStringLiteral("cancelled"), false);
    sale.cancellable = drapeau(json, QStringLiteral("cancellable"), false);
    sale.returnable = drapeau(json, QStringLiteral("returnable"), false);
    sale.createdAt = localInstant(json, QStringLiteral("createdAt"));
    sale.receivedAt = optionalLocalInstant(json, QStringLiteral("receivedAt"));
    sale.createdByUserEmail = texteOptionnel(json, QStringLiteral("createdByUserEmail"));
    sale.cancelledByUserEmail = texteOptionnel(json, QStringLiteral("cancelledByUserEmail"));
    sale.cashReceived = nombreOptionnel(json, QStringLiteral("cashReceived"));
    sale.changeGiven = nombreOptionnel(json, QStringLiteral("changeGiven"));
    // Read only to refuse a malformed record.
    texte(json, QStringLiteral("clientSaleId"));
    instantOptionnel(json, QStringLiteral("cancelledAt"));
    texteOptionnel(json, QStringLiteral("createdByUserId"));
    texteOptionnel(json, QStringLiteral("cancelledByUserId"));
    return sale;
}

bool Sale::wasSyncedLate() const
{
    return receivedAt && createdAt.secsTo(*receivedAt) > lateAfterSeconds;
}
