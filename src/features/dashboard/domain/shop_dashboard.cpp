/*
 * Reads the server's dashboard answers into plain structs and derives a few figures from them.
 * Each fromJson hands lire a table of fields, where an entry ties a JSON key to a member or just
 * checks the value. The sales figures common to the one-shop, per-currency and per-shop views come
 * from champsDesPeriodes and are joined to the fields of each view. Returns, profit and stock
 * summaries pass through objetOuVide and tolerate a missing object, while the health score and the
 * customer debt have required fields. The functions at the end work on a dashboard already read.
 */
#include "features/dashboard/domain/shop_dashboard.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <cmath>

namespace {

// A null, a missing value or an array becomes an empty object here, from which the optional fields
// of a summary keep their zero defaults.
QJsonObject objetOuVide(const QJsonValue& json)
{
    return json.isObject() ? json.toObject() : QJsonObject();
}

// A summary read from anything: what is not an object reads as all zero.
template <typename T> T resumeDe(const QJsonValue& value, const QString&)
{
    // The key goes unused. It is in the signature so that luPar and verifiePar can take this
    // function, as verifiePar takes the day checks below, which need the key for their error.
    return T::fromJson(value);
}

// The day of the figures, when present; the whole text: a date (or a date and time) followed by anything else
// is no date.
void jourDuTableau(const QJsonValue& v, const QString& cle)
{
    // Only the validity counts: the parsed date is dropped. “2025-03-04” passes, and so does the
    // same day followed by a time with milliseconds.
    if (!QDateTime::fromString(champs_json::Codec<QString>::lire(v, cle), Qt::ISODateWithMs).isValid())
        champs::notIsoDate(cle);
}

// The day of a day's sales, when present.
void jourDeVente(const QJsonValue& v, const QString& cle)
{
    // This check relies on another parser than jourDuTableau, so the two need not accept the same
    // texts; do not merge them without comparing what each one takes.
    if (!champs::lireInstantIso(champs_json::Codec<QString>::lire(v, cle)))
        champs::notIsoDate(cle);
}

// R is the view being read. The fields are described once as members of PeriodSalesFigures, then
// champsDeLaPartie makes them fields of R, which derives from it. A change here reaches
// ShopDashboard, CurrencyTotal and ShopPerformanceSummary together.
template <typename R> QList<champs_json::Champ<R>> champsDesPeriodes()
{
    using namespace champs_json;
    using P = PeriodSalesFigures;
    // Today and the month are required, the week is not: an answer without the week's three
    // figures is still read and leaves them at 0.
    static const QList<Champ<P>> champs { requis("currency", &P::currency),
        requis("salesCountToday", &P::salesCountToday), requis("revenueToday", &P::revenueToday),
        requis("estimatedProfitToday", &P::estimatedProfitToday), champ("salesCountWeek", &P::salesCountWeek),
        champ("revenueWeek", &P::revenueWeek), champ("estimatedProfitWeek", &P::estimatedProfitWeek),
        requis("salesCountMonth", &P::salesCountMonth), requis("revenueMonth", &P::revenueMonth),
        requis("estimatedProfitMonth", &P::estimatedProfitMonth) };
    return champs_json::champsDeLaPartie<R>(champs);
}

} // namespace

ReturnsSummary ReturnsSummary::fromJson(const QJsonValue& value)
{
    using namespace champs_json;
    using R = ReturnsSummary;
    // A function-local static: the table is built on the first call and reused afterwards, as in
    // the other readers below.
    static const QList<Champ<R>> champs { champ("refunded", &R::refunded), champ("credited", &R::credited),
        champ("total", &R::total), champ("count", &R::count) };
    return lire(objetOuVide(value), champs);
}

ProfitBreakdown ProfitBreakdown::fromJson(const QJsonValue& value)
{
    using namespace champs_json;
    using R = ProfitBreakdown;
    // No amount is required, so a breakdown without stockLosses is still read, with 0 there. The
    // profit is taken as received and not recomputed from the other amounts.
    static const QList<Champ<R>> champs { champ("revenue", &R::revenue), champ("costOfGoodsSold", &R::costOfGoodsSold),
        champ("expenses", &R::expenses), champ("stockLosses", &R::stockLosses), champ("profit", &R::profit),
        champ("servicesRevenue", &R::servicesRevenue), champ("merchandisePurchases", &R::merchandisePurchases) };
    return lire(objetOuVide(value), champs);
}

// A missing summary leaves totalProducts at 0, which the health lines treat as a shop without
// products: they then give no detail for stock or stockouts.
StockSummary StockSummary::fromJson(const QJsonValue& value)
{
    using namespace champs_json;
    using R = StockSummary;
    static const QList<Champ<R>> champs { champ("totalProducts", &R::totalProducts),
        champ("lowStockCount", &R::lowStockCount), champ("outOfStockCount", &R::outOfStockCount) };
    return lire(objetOuVide(value), champs);
}

ShopHealthScore ShopHealthScore::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ShopHealthScore;
    // Every score is required, because a 0 standing in for a missing one would count as a
    // criterion wholly lost: 25 points out of 100 for stock alone.
    static const QList<Champ<R>> champs { requis("overallScore", &R::overallScore),
        requis("stockControlScore", &R::stockControlScore), requis("debtControlScore", &R::debtControlScore),
        requis("salesRegularityScore", &R::salesRegularityScore), requis("stockoutScore", &R::stockoutScore),
        requis("expenseControlScore", &R::expenseControlScore),
        requis("recentInventoryScore", &R::recentInventoryScore) };
    return lire(json, champs);
}

CustomerDebtSummary CustomerDebtSummary::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CustomerDebtSummary;
    // Required too: a missing overdueCustomersCount read as 0 would be worded “Aucune dette en
    // retard” on the health line.
    static const QList<Champ<R>> champs { requis("totalOutstanding", &R::totalOutstanding),
        requis("overdueAmount", &R::overdueAmount), requis("overdueCustomersCount", &R::overdueCustomersCount) };
    return lire(json, champs);
}

DailySales DailySales::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = DailySales;
    // The date must be present and valid, yet neither it nor salesCount is kept. Once read, an
    // entry's day is known only by its place in the list, and variationDuJour depends on that
    // place.
    static const QList<Champ<R>> champs { exige(verifiePar<R>("date", jourDeVente)), verifie<R, int>("salesCount"),
        champ("revenue", &R::revenue) };
    return lire(json, champs);
}

LowStockProduct LowStockProduct::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = LowStockProduct;
    // productId must be there as a text even though LowStockProduct has no member for it.
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("productId")), requis("name", &R::name),
        requis("currentStock", &R::currentStock), requis("minStock", &R::minStock) };
    return lire(json, champs);
}

TopProduct TopProduct::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = TopProduct;
    // hasPhoto is the one optional field; without it the product counts as having no photo.
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("quantitySold", &R::quantitySold), requis("revenue", &R::revenue), champ("hasPhoto", &R::hasPhoto) };
    return lire(json, champs);
}

ShopDashboard ShopDashboard::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ShopDashboard;
    // Joins the shared period fields and those of one shop into a single table. The date in
    // “today” is required but not stored. customerDebt and healthScore go through requiredRead,
    // unlike the summaries read by resumeDe, where a missing object stands for zeros.
    static const QList<Champ<R>> champs = champsDesPeriodes<R>()
        + QList<Champ<R>> { exige(verifiePar<R>("today", jourDuTableau)),
              luPar("returnsToday", &R::returnsToday, resumeDe<ReturnsSummary>),
              // Validated, not stored: read by the same rules as the ones kept.
              verifiePar<R>("profitBreakdownToday", resumeDe<ProfitBreakdown>),
              verifiePar<R>("returnsWeek", resumeDe<ReturnsSummary>),
              verifiePar<R>("returnsMonth", resumeDe<ReturnsSummary>),
              luPar("profitBreakdownMonth", &R::profitBreakdownMonth, resumeDe<ProfitBreakdown>),
              champLu("topProducts", &R::topProducts), champLu("lowStockProducts", &R::lowStockProducts),
              requiredRead("customerDebt", &R::customerDebt), requiredRead("healthScore", &R::healthScore),
              champLu("dailySales", &R::dailySales), luPar("stockSummary", &R::stockSummary, resumeDe<StockSummary>),
              champ("stockValue", &R::stockValue), champ("estimatedProfitIsPartial", &R::estimatedProfitIsPartial),
              champ("productsWithoutPurchasePrice", &R::productsWithoutPurchasePrice) };
    return lire(json, champs);
}

CurrencyTotal CurrencyTotal::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CurrencyTotal;
    // Unlike ShopDashboard, this view stores the returns of the week and the month and the profit
    // breakdowns of today and the week. Apart from champsDesPeriodes the two tables are separate,
    // so a field added to one must be added to the other by hand.
    static const QList<Champ<R>> champs = champsDesPeriodes<R>()
        + QList<Champ<R>> { luPar("returnsToday", &R::returnsToday, resumeDe<ReturnsSummary>),
              luPar("profitBreakdownToday", &R::profitBreakdownToday, resumeDe<ProfitBreakdown>),
              champ("estimatedProfitIsPartial", &R::estimatedProfitIsPartial),
              champ("productsWithoutPurchasePrice", &R::productsWithoutPurchasePrice),
              luPar("returnsWeek", &R::returnsWeek, resumeDe<ReturnsSummary>),
              luPar("profitBreakdownWeek", &R::profitBreakdownWeek, resumeDe<ProfitBreakdown>),
              luPar("returnsMonth", &R::returnsMonth, resumeDe<ReturnsSummary>),
              luPar("profitBreakdownMonth", &R::profitBreakdownMonth, resumeDe<ProfitBreakdown>) };
    return lire(json, champs);
}

ShopPerformanceSummary ShopPerformanceSummary::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ShopPerformanceSummary;
    // stockValue and overdueCustomersCount are checked for their type without being stored, as the
    // struct has no member for them. healthScore is a single number here, not the set of scores
    // found in ShopDashboard.
    static const QList<Champ<R>> champs
        = QList<Champ<R>> { requis("shopId", &R::shopId), requis("shopName", &R::shopName) } + champsDesPeriodes<R>()
        + QList<Champ<R>> { requis("healthScore", &R::healthScore), champ("lowStockCount", &R::lowStockCount),
              champ("outOfStockCount", &R::outOfStockCount), verifie<R, double>("stockValue"),
              champ("totalOutstandingDebt", &R::totalOutstandingDebt),
              champ("overdueDebtAmount", &R::overdueDebtAmount), verifie<R, int>("overdueCustomersCount") };
    return lire(json, champs);
}

ConsolidatedDashboard ConsolidatedDashboard::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ConsolidatedDashboard;
    static const QList<Champ<R>> champs { champLu("totals", &R::totals), champLu("shops", &R::shops) };
    return lire(json, champs);
}

// The day before is the second entry from the end, so dailySales must run from oldest to newest
// and finish with today. Today's side of the comparison comes from revenueToday, not from the last
// entry.
std::optional<QPair<QString, Fleche>> variationDuJour(const ShopDashboard& d)
{
    if (d.dailySales.size() < 2)
        return std::nullopt;
    const double veille = d.dailySales.at(d.dailySales.size() - 2).revenue;
    // Guards the division below: a change measured against 0 or a negative revenue has no meaning
    // as a percentage.
    if (veille <= 0)
        return std::nullopt;
    // From 200 down to 150: (150 - 200) / 200 × 100 = -25, returned as “25 %” with bas. The text
    // leaves the sign out because the arrow carries it. An unchanged revenue takes haut; aucune is
    // not returned here.
    const double change = (d.revenueToday - veille) / veille * 100;
    return QPair<QString, Fleche> { formatPercent(change, PercentRounding::whole, PercentSign::none),
        change >= 0 ? Fleche::haut : Fleche::bas };
}

std::optional<QString> margeDuMois(const ShopDashboard& d)
{
    if (d.revenueMonth <= 0)
        return std::nullopt;
    // A profit of 120 on a revenue of 1000 gives 0.12 × 100, written “Marge 12 %”. The test above
    // keeps a revenue of 0 from reaching this division.
    const double marge = d.estimatedProfitMonth / d.revenueMonth * 100;
    return QStringLiteral("Marge ") + formatPercent(marge, PercentRounding::whole);
}

std::optional<double> ShopDashboard::averageBasketToday() const
{
    // A day can have returns and no sale; it then has no average, and the division by 0 is
    // avoided.
    if (salesCountToday < 1)
        return std::nullopt;
    // With 90 of net revenue, 10 of returns and 4 sales, the basket is (90 + 10) / 4 = 25; without
    // adding the returns back it would be 22.5.
    return (revenueToday + returnsToday.total) / salesCountToday;
}
