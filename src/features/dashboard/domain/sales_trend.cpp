/*
 * Reads, writes and describes the sales trend of a period. One table, reached through ficheDe,
 * holds each period's code, length in days and French wording, and the small accessors read from
 * it. The JSON functions convert the period with codeDe and periodeDuCode, so both directions use
 * the same codes. The other functions derive figures and short texts from a trend, some returning
 * an empty optional when there is nothing to say.
 */
#include "features/dashboard/domain/sales_trend.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <cmath>

namespace tendance {

namespace {

struct Fiche
{
    TrendPeriod period;
    const char* code;
    int jours;
    const char* libelle;
    const char* etendue;
    const char* etendueAvant;
    const char* unite;
};

const Fiche& ficheDe(TrendPeriod period)
{
    // Indexed by the enum's numeric value, so the rows must stand in the order of TrendPeriod's
    // values; the period field of a row is not checked. A new period needs its row at the matching
    // place.
    static const Fiche fiches[] = {
        { TrendPeriod::week, "WEEK", 7, "7 j", "les 7 derniers jours", "les 7 jours d’avant", "jour" },
        { TrendPeriod::month, "MONTH", 30, "30 j", "les 30 derniers jours", "les 30 jours d’avant", "jour" },
        { TrendPeriod::quarter, "QUARTER", 91, "3 mois", "les 3 derniers mois", "les 3 mois d’avant", "semaine" },
        { TrendPeriod::year, "YEAR", 365, "12 mois", "les 12 derniers mois", "les 12 mois d’avant", "mois" },
    };
    return fiches[int(period)];
}

} // namespace

QString codeDe(TrendPeriod period)
{
    return QString::fromLatin1(ficheDe(period).code);
}

TrendPeriod periodeDuCode(const QString& code)
{
    // week is left out of the loop because it is the fallback: an unknown, empty or differently
    // cased code gives week.
    for (TrendPeriod p : { TrendPeriod::month, TrendPeriod::quarter, TrendPeriod::year })
        if (code == codeDe(p))
            return p;
    return TrendPeriod::week;
}

int joursDe(TrendPeriod period)
{
    return ficheDe(period).jours;
}

QString libelleDe(TrendPeriod period)
{
    return QString::fromUtf8(ficheDe(period).libelle);
}

QString etendueDe(TrendPeriod period)
{
    return QString::fromUtf8(ficheDe(period).etendue);
}

QString etendueAvantDe(TrendPeriod period)
{
    return QString::fromUtf8(ficheDe(period).etendueAvant);
}

QString uniteDe(TrendPeriod period)
{
    return QString::fromUtf8(ficheDe(period).unite);
}

TrendPoint TrendPoint::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = TrendPoint;
    // The calendar parts are used as written: no zone conversion.
    static const QList<Champ<R>> champs { luPar("periodStart", &R::periodStart, partiesDuCalendrier),
        requis("salesCount", &R::salesCount), requis("revenue", &R::revenue) };
    return lire(json, champs);
}

QJsonObject TrendPoint::toJson() const
{
    return { { QStringLiteral("periodStart"), periodStart.toString(Qt::ISODate) },
        { QStringLiteral("salesCount"), salesCount }, { QStringLiteral("revenue"), revenue } };
}

SalesTrend SalesTrend::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SalesTrend;
    // Captures nothing, so the static field list below can keep it after this call returns. An
    // unrecognised code does not fail in periodeDuCode; it is read as week.
    const auto periode
        = [](const QJsonValue& v, const QString& cle) { return periodeDuCode(Codec<QString>::lire(v, cle)); };
    // Qt keeps an object's keys sorted, so the methods come in that order.
    static const QList<Champ<R>> champs { requis("currency", &R::currency), exige(luPar("period", &R::period, periode)),
        requiredRead("points", &R::points), requis("totalRevenue", &R::totalRevenue),
        requis("totalSalesCount", &R::totalSalesCount), requis("previousTotalRevenue", &R::previousTotalRevenue),
        requis("previousTotalSalesCount", &R::previousTotalSalesCount),
        luPar("revenueByPaymentMethod", &R::revenueByPaymentMethod, champs::amountsByKey) };
    return lire(json, champs);
}

QJsonObject SalesTrend::toJson() const
{
    QJsonArray pts;
    for (const TrendPoint& p : points)
        pts.append(p.toJson());
    QJsonObject moyens;
    // The codes become object keys, so if one occurred twice only its last amount would remain.
    for (const auto& [code, montant] : revenueByPaymentMethod)
        moyens.insert(code, montant);
    return { { QStringLiteral("currency"), currency }, { QStringLiteral("period"), codeDe(period) },
        { QStringLiteral("points"), pts }, { QStringLiteral("totalRevenue"), totalRevenue },
        { QStringLiteral("totalSalesCount"), totalSalesCount },
        { QStringLiteral("previousTotalRevenue"), previousTotalRevenue },
        { QStringLiteral("previousTotalSalesCount"), previousTotalSalesCount },
        { QStringLiteral("revenueByPaymentMethod"), moyens } };
}

double SalesTrend::averagePerDay() const
{
    // Divides by the calendar length of the period, not the number of points, so days without
    // sales lower the average: 910 over a quarter of 91 days gives 10.
    return totalRevenue / joursDe(period);
}

int SalesTrend::emptyPoints() const
{
    return int(std::count_if(points.cbegin(), points.cend(), [](const TrendPoint& p) { return p.salesCount == 0; }));
}

std::optional<TrendPoint> SalesTrend::bestPoint() const
{
    std::optional<TrendPoint> best;
    // Points without positive revenue are passed over, so a trend may have no best point. With >=,
    // the later of two equals wins: 50, 80, 80 returns the third.
    for (const TrendPoint& p : points)
        if (p.revenue > 0 && (!best || p.revenue >= best->revenue))
            best = p;
    return best;
}

std::optional<double> variationEnPourcent(const SalesTrend& trend)
{
    // A previous total of 0 offers no base to divide by. Otherwise 150 after 120 gives 25, and 0
    // after 120 gives -100.
    if (trend.previousTotalRevenue == 0)
        return std::nullopt;
    return (trend.totalRevenue - trend.previousTotalRevenue) / trend.previousTotalRevenue * 100;
}

QString texteDeVariation(double pourcent)
{
    return formatPercent(pourcent, PercentRounding::whole, PercentSign::none);
}

std::optional<QString> nomDuPoint(std::optional<TrendPeriod> period, const QDate& date)
{
    if (!period)
        return std::nullopt;
    // The name follows the grain of the points: a full day for week and month, the given day as
    // the week's start for quarter, and the month alone for year, which leaves the switch by
    // break.
    switch (*period) {
    case TrendPeriod::week:
    case TrendPeriod::month:
        return nomDuJourDeSemaine(date.dayOfWeek()) + u' ' + QString::number(date.day()) + u' '
            + nomDuMois(date.month());
    case TrendPeriod::quarter:
        return QStringLiteral("semaine du ") + QString::number(date.day()) + u' ' + nomDuMois(date.month());
    case TrendPeriod::year:
        break;
    }
    return nomDuMois(date.month());
}

std::optional<QString> pointsSansVente(const SalesTrend& trend)
{
    const int n = trend.emptyPoints();
    if (n < 1)
        return std::nullopt;
    // "mois" keeps its form in the plural, so it takes no s: three empty points read "3 jours sans
    // vente" but "3 mois sans vente".
    const QString unite = uniteDe(trend.period);
    return QString::number(n) + u' ' + unite
        + (n >= 2 && unite != QLatin1String("mois") ? QStringLiteral("s") : QString()) + QStringLiteral(" sans vente");
}

} // namespace tendance
