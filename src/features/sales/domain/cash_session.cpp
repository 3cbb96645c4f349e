#include "features/sales/domain/cash_session.h"

#include "core/errors/app_errors.h"
#include "core/local_db/local_time_text.h"

#include <cmath>

namespace {

[[noreturn]] void invalid(const QString& key)
{
    throw ArgumentError(QStringLiteral("Session de caisse illisible : ") + key);
}

QString requiredText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        invalid(key);
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        invalid(key);
    return value.toString();
}

std::optional<double> optionalNumber(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        invalid(key);
    return value.toDouble();
}

QDateTime instantCashSession(const QString& text, const QString& key)
{
    const std::optional<QDateTime> parsed = parseIsoInstant(text);
    if (!parsed)
        invalid(key);
    return parsed->toLocalTime();
}

std::optional<QDateTime> optionalInstant(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = optionalText(json, key);
    if (!text)
        return std::nullopt;
    return instantCashSession(*text, key);
}

template <typename T> QVariant orNull(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

std::optional<QString> rowText(const QVariantMap& row, const char* column)
{
    const QVariant value = row.value(QLatin1String(column));
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace

CashSession CashSession::fromJson(const QJsonObject& json)
{
    CashSession s;
    s.clientSessionId = requiredText(json, QStringLiteral("clientSessionId"));
    s.shopId = requiredText(json, QStringLiteral("shopId"));
    s.currency = requiredText(json, QStringLiteral("currency"));
    s.openedAt = instantCashSession(requiredText(json, QStringLiteral("openedAt")), QStringLiteral("openedAt"));
    s.id = optionalText(json, QStringLiteral("id"));
    s.openingFloat = optionalNumber(json, QStringLiteral("openingFloat")).value_or(0);
    s.closedAt = optionalInstant(json, QStringLiteral("closedAt"));
    s.countedCash = optionalNumber(json, QStringLiteral("countedCash"));
    s.closingNote = optionalText(json, QStringLiteral("closingNote"));
    if (const std::optional<double> count = optionalNumber(json, QStringLiteral("salesCount"))) {
        if (std::floor(*count) != *count)
            invalid(QStringLiteral("salesCount"));
        s.salesCount = int(*count);
    }
    const QJsonValue revenue = json.value(QStringLiteral("revenueByPaymentMethod"));
    if (revenue.isObject()) {
        QList<QPair<QString, double>> entries;
        const QJsonObject map = revenue.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it.value().isDouble())
                invalid(QStringLiteral("revenueByPaymentMethod"));
            entries.append({ it.key(), it.value().toDouble() });
        }
        s.revenueByPaymentMethod = entries;
    } else if (!revenue.isUndefined() && !revenue.isNull()) {
        invalid(QStringLiteral("revenueByPaymentMethod"));
    }
    s.cashSales = optionalNumber(json, QStringLiteral("cashSales"));
    s.cashCreditRepayments = optionalNumber(json, QStringLiteral("cashCreditRepayments"));
    s.cashRefunds = optionalNumber(json, QStringLiteral("cashRefunds"));
    s.cashSalesOutsideSession = optionalNumber(json, QStringLiteral("cashSalesOutsideSession"));
    s.cashExpenses = optionalNumber(json, QStringLiteral("cashExpenses"));
    s.cashLayawayPayments = optionalNumber(json, QStringLiteral("cashLayawayPayments"));
    s.cashLayawayRefunds = optionalNumber(json, QStringLiteral("cashLayawayRefunds"));
    s.cashSupplierPayments = optionalNumber(json, QStringLiteral("cashSupplierPayments"));
    s.cashSavingsContributions = optionalNumber(json, QStringLiteral("cashSavingsContributions"));
    s.cashSavingsWithdrawals = optionalNumber(json, QStringLiteral("cashSavingsWithdrawals"));
    s.expectedCash = optionalNumber(json, QStringLiteral("expectedCash"));
    s.discrepancy = optionalNumber(json, QStringLiteral("discrepancy"));
    s.openedByEmail = optionalText(json, QStringLiteral("openedByEmail"));
    s.closedByEmail = optionalText(json, QStringLiteral("closedByEmail"));
    return s;
}

CashSession CashSession::fromRow(const QVariantMap& row)
{
    CashSession s;
    s.clientSessionId = row.value(QStringLiteral("client_session_id")).toString();
    s.shopId = row.value(QStringLiteral("shop_id")).toString();
    s.id = rowText(row, "server_id");
    s.openingFloat = row.value(QStringLiteral("opening_float")).toDouble();
    s.currency = row.value(QStringLiteral("currency")).toString();
    s.openedAt = parseIsoInstant(row.value(QStringLiteral("opened_at")).toString()).value_or(QDateTime());
    if (const std::optional<QString> closed = rowText(row, "closed_at"))
        s.closedAt = parseIsoInstant(*closed);
    const QVariant counted = row.value(QStringLiteral("counted_cash"));
    if (counted.isValid() && !counted.isNull())
        s.countedCash = counted.toDouble();
    s.closingNote = rowText(row, "closing_note");
    return s;
}

QVariantMap CashSession::toRow() const
{
    return {
        { QStringLiteral("client_session_id"), clientSessionId },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("server_id"), orNull(id) },
        { QStringLiteral("opening_float"), openingFloat },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("opened_at"), localIsoText(openedAt) },
        { QStringLiteral("closed_at"), closedAt ? QVariant(localIsoText(*closedAt)) : QVariant() },
        { QStringLiteral("counted_cash"), orNull(countedCash) },
        { QStringLiteral("closing_note"), orNull(closingNote) },
    };
}

std::optional<QString> CashSession::auteurs() const
{
    if (closedAt && closedByEmail) {
        if (!openedByEmail)
            return QStringLiteral("Clôturée par ") + *closedByEmail;
        if (*openedByEmail == *closedByEmail)
            return QStringLiteral("Ouverte et clôturée par ") + *openedByEmail;
        return QStringLiteral("Ouverte par ") + *openedByEmail + QStringLiteral(" · clôturée par ") + *closedByEmail;
    }
    if (openedByEmail)
        return QStringLiteral("Ouverte par ") + *openedByEmail;
    return std::nullopt;
}

QString utcIsoText(const QDateTime& instantCashSession)
{
    return instantCashSession.toUTC().toString(Qt::ISODateWithMs);
}
