#include "features/dashboard/domain/cash_forecast.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/record_fields.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace {

// Absent or null is 0; a number is kept; any other type refuses the record.
double num(const QJsonObject& json, const QString& key)
{
    return champs::nombreOu(json, key, 0);
}

int truncated(double value, const QString& key)
{
    const double whole = std::trunc(value);
    if (std::abs(whole) > std::numeric_limits<int>::max())
        throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(key));
    return int(whole);
}

// Checked for its type, not kept.
void optionalText(const QJsonObject& json, const QString& key)
{
    champs::texteOptionnel(json, key);
}

} // namespace

ForecastDay ForecastDay::fromJson(const QJsonObject& json)
{
    ForecastDay day;
    day.date = champs::instant(json, QStringLiteral("date"));
    day.sales = num(json, QStringLiteral("sales"));
    day.collections = num(json, QStringLiteral("collections"));
    day.obligations = num(json, QStringLiteral("obligations"));
    day.variableExpenses = num(json, QStringLiteral("variableExpenses"));
    day.prudentSales = num(json, QStringLiteral("prudentSales"));
    day.prudentCollections = num(json, QStringLiteral("prudentCollections"));
    return day;
}

ForecastToCollect ForecastToCollect::fromJson(const QJsonObject& json)
{
    ForecastToCollect entry;
    entry.customerId = champs::texte(json, QStringLiteral("customerId"));
    entry.name = champs::texte(json, QStringLiteral("name"));
    entry.phone = champs::texteOptionnel(json, QStringLiteral("phone"));
    entry.balance = num(json, QStringLiteral("balance"));
    entry.overdue = num(json, QStringLiteral("overdue"));
    entry.probabilityPercent
        = truncated(champs::nombre(json, QStringLiteral("probabilityPercent")), QStringLiteral("probabilityPercent"));
    optionalText(json, QStringLiteral("risk"));
    champs::nombreOptionnel(json, QStringLiteral("oldestOverdueDays"));
    return entry;
}

ForecastObligation ForecastObligation::fromJson(const QJsonObject& json)
{
    ForecastObligation obligation;
    obligation.date = champs::instant(json, QStringLiteral("date"));
    obligation.label = champs::texte(json, QStringLiteral("label"));
    obligation.amount = num(json, QStringLiteral("amount"));
    obligation.overdue = champs::drapeau(json, QStringLiteral("overdue"), false);
    champs::texte(json, QStringLiteral("kind"));
    return obligation;
}

CashForecast CashForecast::fromJson(const QJsonObject& json)
{
    CashForecast forecast;
    forecast.currency = champs::texte(json, QStringLiteral("currency"));
    forecast.today = champs::instant(json, QStringLiteral("today"));
    forecast.historyDays
        = truncated(champs::nombre(json, QStringLiteral("historyDays")), QStringLiteral("historyDays"));
    if (const auto trend = champs::nombreOptionnel(json, QStringLiteral("trendPercent")))
        forecast.trendPercent = truncated(*trend, QStringLiteral("trendPercent"));
    forecast.recoverable = num(json, QStringLiteral("recoverable"));
    forecast.dailyVariableExpenses = num(json, QStringLiteral("dailyVariableExpenses"));
    champs::nombre(json, QStringLiteral("horizonDays"));
    num(json, QStringLiteral("collectionsInHorizon"));
    forecast.days = listeDe<ForecastDay>(json.value(QStringLiteral("days")), ForecastDay::fromJson);
    forecast.obligations
        = listeDe<ForecastObligation>(json.value(QStringLiteral("obligations")), ForecastObligation::fromJson);
    forecast.toCollect
        = listeDe<ForecastToCollect>(json.value(QStringLiteral("toCollect")), ForecastToCollect::fromJson);
    return forecast;
}

QString nomDuStatut(ForecastStatus status)
{
    switch (status) {
    case ForecastStatus::sain:
        return QStringLiteral("sain");
    case ForecastStatus::vigilance:
        return QStringLiteral("vigilance");
    case ForecastStatus::alerte:
        return QStringLiteral("alerte");
    }
    return {};
}
