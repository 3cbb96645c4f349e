#include "features/sales/domain/layaway.h"

#include "core/errors/app_errors.h"
#include "core/local_db/local_time_text.h"
#include "features/customer/domain/credit_records.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace {

[[noreturn]] void invalidLayaway(const QString& key)
{
    throw ArgumentError(QStringLiteral("Épargne illisible : ") + key);
}

QString requiredLayawayText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        invalidLayaway(key);
    return value.toString();
}

double requiredNumber(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isDouble())
        invalidLayaway(key);
    return value.toDouble();
}

std::optional<QString> optionalLayawayText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        invalidLayaway(key);
    return value.toString();
}

QDateTime requiredInstant(const QJsonObject& json, const QString& key)
{
    const std::optional<QDateTime> parsed = parseIsoInstant(requiredLayawayText(json, key));
    if (!parsed)
        invalidLayaway(key);
    return parsed->toLocalTime();
}

QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A list of objects; null or missing reads as empty.
template <typename T> QList<T> objects(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    QList<T> result;
    if (value.isUndefined() || value.isNull())
        return result;
    if (!value.isArray())
        invalidLayaway(key);
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            invalidLayaway(key);
        result.append(T::fromJson(item.toObject()));
    }
    return result;
}

} // namespace

LayawayStatus layawayStatusFromCode(const QJsonValue& code)
{
    if (code == QJsonValue(QStringLiteral("HANDED_OVER")))
        return LayawayStatus::handedOver;
    if (code == QJsonValue(QStringLiteral("CANCELLED")))
        return LayawayStatus::cancelled;
    return LayawayStatus::active;
}

QString layawayStatusCode(LayawayStatus status)
{
    switch (status) {
    case LayawayStatus::handedOver:
        return QStringLiteral("HANDED_OVER");
    case LayawayStatus::cancelled:
        return QStringLiteral("CANCELLED");
    case LayawayStatus::active:
        break;
    }
    return QStringLiteral("ACTIVE");
}

LayawayLine LayawayLine::fromJson(const QJsonObject& json)
{
    return { requiredLayawayText(json, QStringLiteral("productId")), requiredNumber(json, QStringLiteral("quantity")),
        requiredNumber(json, QStringLiteral("unitPrice")), requiredNumber(json, QStringLiteral("lineTotal")) };
}

QJsonObject LayawayLine::toJson() const
{
    return { { QStringLiteral("productId"), productId }, { QStringLiteral("quantity"), quantity },
        { QStringLiteral("unitPrice"), unitPrice }, { QStringLiteral("lineTotal"), lineTotal } };
}

LayawayPayment LayawayPayment::fromJson(const QJsonObject& json)
{
    LayawayPayment p;
    p.id = requiredLayawayText(json, QStringLiteral("id"));
    p.method = requiredLayawayText(json, QStringLiteral("method"));
    p.amount = requiredNumber(json, QStringLiteral("amount"));
    p.recordedAt = requiredInstant(json, QStringLiteral("recordedAt"));
    p.recordedByLabel = optionalLayawayText(json, QStringLiteral("recordedByLabel"));
    return p;
}

QJsonObject LayawayPayment::toJson() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("method"), method }, { QStringLiteral("amount"), amount },
        { QStringLiteral("recordedAt"),
            recordedAt.toOffsetFromUtc(recordedAt.offsetFromUtc()).toString(Qt::ISODateWithMs) },
        { QStringLiteral("recordedByLabel"), textOrNull(recordedByLabel) } };
}

Layaway Layaway::fromJson(const QJsonObject& json)
{
    Layaway l;
    l.id = requiredLayawayText(json, QStringLiteral("id"));
    l.shopId = requiredLayawayText(json, QStringLiteral("shopId"));
    l.customerId = requiredLayawayText(json, QStringLiteral("customerId"));
    l.customerName = optionalLayawayText(json, QStringLiteral("customerName"));
    l.customerPhone = optionalLayawayText(json, QStringLiteral("customerPhone"));
    l.lines = objects<LayawayLine>(json, QStringLiteral("lines"));
    l.totalAmount = requiredNumber(json, QStringLiteral("totalAmount"));
    l.currency = optionalLayawayText(json, QStringLiteral("currency")).value_or(QStringLiteral("XAF"));
    l.status = layawayStatusFromCode(json.value(QStringLiteral("status")));
    l.payments = objects<LayawayPayment>(json, QStringLiteral("payments"));
    l.createdAt = requiredInstant(json, QStringLiteral("createdAt"));
    l.createdByUserEmail = optionalLayawayText(json, QStringLiteral("createdByUserEmail"));
    l.saleId = optionalLayawayText(json, QStringLiteral("saleId"));
    if (optionalLayawayText(json, QStringLiteral("closedAt")))
        l.closedAt = requiredInstant(json, QStringLiteral("closedAt"));
    return l;
}

QJsonObject Layaway::toJson() const
{
    QJsonArray lineArray;
    for (const LayawayLine& line : lines)
        lineArray.append(line.toJson());
    QJsonArray paymentArray;
    for (const LayawayPayment& payment : payments)
        if (!payment.pending)
            paymentArray.append(payment.toJson());
    const auto iso
        = [](const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs); };
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shopId"), shopId },
        { QStringLiteral("customerId"), customerId },
        { QStringLiteral("customerName"), textOrNull(customerName) },
        { QStringLiteral("customerPhone"), textOrNull(customerPhone) },
        { QStringLiteral("lines"), lineArray },
        { QStringLiteral("totalAmount"), totalAmount },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("status"), layawayStatusCode(status) },
        { QStringLiteral("payments"), paymentArray },
        { QStringLiteral("createdAt"), iso(createdAt) },
        { QStringLiteral("createdByUserEmail"), textOrNull(createdByUserEmail) },
        { QStringLiteral("saleId"), textOrNull(saleId) },
        { QStringLiteral("closedAt"), closedAt ? QJsonValue(iso(*closedAt)) : QJsonValue(QJsonValue::Null) },
    };
}

double Layaway::paidAmount() const
{
    double sum = 0;
    for (const LayawayPayment& p : payments)
        sum += p.amount;
    return sum;
}

double Layaway::remainingAmount() const
{
    // Below the credit tolerance nothing is left: the binary noise of a sum of instalments never keeps a
    // layaway from being fully paid.
    const double left = totalAmount - paidAmount();
    return left < toleranceCredit ? 0 : left;
}

bool Layaway::hasPendingPayments() const
{
    return std::any_of(payments.cbegin(), payments.cend(), [](const LayawayPayment& p) { return p.pending; });
}

QList<LayawayPayment> Layaway::paymentsChronologiques() const
{
    QList<LayawayPayment> sorted = payments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LayawayPayment& a, const LayawayPayment& b) {
        if (a.recordedAt != b.recordedAt)
            return a.recordedAt < b.recordedAt;
        return a.id < b.id;
    });
    return sorted;
}

Layaway Layaway::avecVersementsEnAttente(const QList<LayawayPayment>& queued) const
{
    QSet<QString> known;
    for (const LayawayPayment& p : payments)
        known.insert(p.id);
    Layaway result = *this;
    for (const LayawayPayment& p : queued)
        if (!known.contains(p.id))
            result.payments.append(p);
    return result;
}
