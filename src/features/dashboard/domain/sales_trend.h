#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The dashboard's sales trend. The advice has records of the same names that are not these: they live in a
// namespace of their own.
namespace tendance {

enum class TrendPeriod { week, month, quarter, year };

// "WEEK", "MONTH", "QUARTER", "YEAR".
QString codeDe(TrendPeriod period);
// Any text but "MONTH", "QUARTER" and "YEAR" reads as the week.
TrendPeriod periodeDuCode(const QString& code);
int joursDe(TrendPeriod period);
QString libelleDe(TrendPeriod period); // "7 j", "30 j", "3 mois", "12 mois"
QString etendueDe(TrendPeriod period); // "les 7 derniers jours" …
QString etendueAvantDe(TrendPeriod period); // "les 7 jours d’avant" …
QString uniteDe(TrendPeriod period); // "jour", "semaine", "mois"

struct TrendPoint
{
    QDateTime periodStart;
    int salesCount = 0;
    double revenue = 0;

    static TrendPoint fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const TrendPoint&) const = default;
};

struct SalesTrend
{
    QString currency;
    TrendPeriod period = TrendPeriod::week;
    QList<TrendPoint> points;
    double totalRevenue = 0;
    int totalSalesCount = 0;
    double previousTotalRevenue = 0;
    int previousTotalSalesCount = 0;
    QList<QPair<QString, double>> revenueByPaymentMethod; // in the order received

    static SalesTrend fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const SalesTrend&) const = default;

    double averagePerDay() const;
    int emptyPoints() const;
    // The highest revenue above 0, the later one on a tie.
    std::optional<TrendPoint> bestPoint() const;
};

// The change against the span before, in percent; none when nothing was sold then.
std::optional<double> variationEnPourcent(const SalesTrend& trend);
// "25 %": the absolute value rounded half away from zero.
QString texteDeVariation(double pourcent);
// "mardi 7 janvier", "semaine du 6 janvier", "janvier"; none without a period.
std::optional<QString> nomDuPoint(std::optional<TrendPeriod> period, const QDate& date);
// "1 jour sans vente", "2 semaines sans vente", "2 mois sans vente"; none at 0.
std::optional<QString> pointsSansVente(const SalesTrend& trend);

} // namespace tendance
