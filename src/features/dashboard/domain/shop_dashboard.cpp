#include "features/dashboard/domain/shop_dashboard.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/record_fields.h"

#include <QDateTime>
#include <QJsonArray>

using namespace champs;

namespace {

QJsonObject objetOuVide(const QJsonValue& json)
{
    return json.isObject() ? json.toObject() : QJsonObject();
}

// A value that must be there and be an object.
QJsonObject objetRequis(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (!v.isObject())
        throw ArgumentError(QStringLiteral("Réponse du serveur invalide : « ") + cle + QStringLiteral(" » manque."));
    return v.toObject();
}

// A list that may be absent or null (empty then); every element must be an object.
template <typename T, typename Parse> QList<T> listeOuVide(const QJsonObject& json, const QString& cle, Parse parse)
{
    const QJsonValue v = json.value(cle);
    if (v.isUndefined() || v.isNull())
        return {};
    return listeDe<T>(v, parse);
}

// A value read only to check it; an absent or null one is accepted.
void nombreOuAbsent(const QJsonObject& json, const QString& cle)
{
    (void)nombreOptionnel(json, cle);
}

} // namespace

ReturnsSummary ReturnsSummary::fromJson(const QJsonValue& value)
{
    const QJsonObject json = objetOuVide(value);
    return { nombreOu(json, QStringLiteral("refunded"), 0), nombreOu(json, QStringLiteral("credited"), 0),
        nombreOu(json, QStringLiteral("total"), 0), entierOu(json, QStringLiteral("count"), 0) };
}

ProfitBreakdown ProfitBreakdown::fromJson(const QJsonValue& value)
{
    const QJsonObject json = objetOuVide(value);
    return { nombreOu(json, QStringLiteral("revenue"), 0), nombreOu(json, QStringLiteral("costOfGoodsSold"), 0),
        nombreOu(json, QStringLiteral("expenses"), 0), nombreOu(json, QStringLiteral("stockLosses"), 0),
        nombreOu(json, QStringLiteral("profit"), 0), nombreOu(json, QStringLiteral("servicesRevenue"), 0),
        nombreOu(json, QStringLiteral("merchandisePurchases"), 0) };
}

StockSummary StockSummary::fromJson(const QJsonValue& value)
{
    const QJsonObject json = objetOuVide(value);
    return { entierOu(json, QStringLiteral("totalProducts"), 0), entierOu(json, QStringLiteral("lowStockCount"), 0),
        entierOu(json, QStringLiteral("outOfStockCount"), 0) };
}

ShopHealthScore ShopHealthScore::fromJson(const QJsonObject& json)
{
    return { nombre(json, QStringLiteral("overallScore")), nombre(json, QStringLiteral("stockControlScore")),
        nombre(json, QStringLiteral("debtControlScore")), nombre(json, QStringLiteral("salesRegularityScore")),
        nombre(json, QStringLiteral("stockoutScore")), nombre(json, QStringLiteral("expenseControlScore")),
        nombre(json, QStringLiteral("recentInventoryScore")) };
}

CustomerDebtSummary CustomerDebtSummary::fromJson(const QJsonObject& json)
{
    return { nombre(json, QStringLiteral("totalOutstanding")), nombre(json, QStringLiteral("overdueAmount")),
        entier(json, QStringLiteral("overdueCustomersCount")) };
}

DailySales DailySales::fromJson(const QJsonObject& json)
{
    if (!lireInstantIso(texte(json, QStringLiteral("date"))))
        throw ArgumentError(QStringLiteral("Réponse du serveur invalide : date de vente illisible."));
    (void)entierOu(json, QStringLiteral("salesCount"), 0);
    return { nombreOu(json, QStringLiteral("revenue"), 0) };
}

LowStockProduct LowStockProduct::fromJson(const QJsonObject& json)
{
    (void)texte(json, QStringLiteral("productId"));
    return { texte(json, QStringLiteral("name")), nombre(json, QStringLiteral("currentStock")),
        nombre(json, QStringLiteral("minStock")) };
}

TopProduct TopProduct::fromJson(const QJsonObject& json)
{
    return { texte(json, QStringLiteral("productId")), texte(json, QStringLiteral("productName")),
        nombre(json, QStringLiteral("quantitySold")), nombre(json, QStringLiteral("revenue")),
        drapeau(json, QStringLiteral("hasPhoto"), false) };
}

ShopDashboard ShopDashboard::fromJson(const QJsonObject& json)
{
    ShopDashboard d;
    d.currency = texte(json, QStringLiteral("currency"));
    // The whole text: a date (or a date and time) followed by anything else is no date.
    if (!QDateTime::fromString(texte(json, QStringLiteral("today")), Qt::ISODateWithMs).isValid())
        throw ArgumentError(QStringLiteral("Réponse du serveur invalide : « today » n'est pas une date."));
    d.salesCountToday = entier(json, QStringLiteral("salesCountToday"));
    d.revenueToday = nombre(json, QStringLiteral("revenueToday"));
    (void)nombre(json, QStringLiteral("estimatedProfitToday"));
    d.returnsToday = ReturnsSummary::fromJson(json.value(QStringLiteral("returnsToday")));
    // Validated, not stored: read by the same rules as the ones kept.
    (void)ProfitBreakdown::fromJson(json.value(QStringLiteral("profitBreakdownToday")));
    (void)ReturnsSummary::fromJson(json.value(QStringLiteral("returnsWeek")));
    (void)ReturnsSummary::fromJson(json.value(QStringLiteral("returnsMonth")));
    d.salesCountWeek = entierOu(json, QStringLiteral("salesCountWeek"), 0);
    d.revenueWeek = nombreOu(json, QStringLiteral("revenueWeek"), 0);
    nombreOuAbsent(json, QStringLiteral("estimatedProfitWeek"));
    d.salesCountMonth = entier(json, QStringLiteral("salesCountMonth"));
    d.revenueMonth = nombre(json, QStringLiteral("revenueMonth"));
    d.estimatedProfitMonth = nombre(json, QStringLiteral("estimatedProfitMonth"));
    d.profitBreakdownMonth = ProfitBreakdown::fromJson(json.value(QStringLiteral("profitBreakdownMonth")));
    d.topProducts = listeOuVide<TopProduct>(json, QStringLiteral("topProducts"), TopProduct::fromJson);
    d.lowStockProducts
        = listeOuVide<LowStockProduct>(json, QStringLiteral("lowStockProducts"), LowStockProduct::fromJson);
    d.customerDebt = CustomerDebtSummary::fromJson(objetRequis(json, QStringLiteral("customerDebt")));
    d.healthScore = ShopHealthScore::fromJson(objetRequis(json, QStringLiteral("healthScore")));
    d.dailySales = listeOuVide<DailySales>(json, QStringLiteral("dailySales"), DailySales::fromJson);
    d.stockSummary = StockSummary::fromJson(json.value(QStringLiteral("stockSummary")));
    d.stockValue = nombreOu(json, QStringLiteral("stockValue"), 0);
    d.estimatedProfitIsPartial = drapeau(json, QStringLiteral("estimatedProfitIsPartial"), false);
    d.productsWithoutPurchasePrice = entierOu(json, QStringLiteral("productsWithoutPurchasePrice"), 0);
    return d;
}

CurrencyTotal CurrencyTotal::fromJson(const QJsonObject& json)
{
    CurrencyTotal t;
    t.currency = texte(json, QStringLiteral("currency"));
    t.salesCountToday = entier(json, QStringLiteral("salesCountToday"));
    t.revenueToday = nombre(json, QStringLiteral("revenueToday"));
    t.estimatedProfitToday = nombre(json, QStringLiteral("estimatedProfitToday"));
    t.returnsToday = ReturnsSummary::fromJson(json.value(QStringLiteral("returnsToday")));
    t.profitBreakdownToday = ProfitBreakdown::fromJson(json.value(QStringLiteral("profitBreakdownToday")));
    t.estimatedProfitIsPartial = drapeau(json, QStringLiteral("estimatedProfitIsPartial"), false);
    t.productsWithoutPurchasePrice = entierOu(json, QStringLiteral("productsWithoutPurchasePrice"), 0);
    t.salesCountWeek = entierOu(json, QStringLiteral("salesCountWeek"), 0);
    t.revenueWeek = nombreOu(json, QStringLiteral("revenueWeek"), 0);
    t.estimatedProfitWeek = nombreOu(json, QStringLiteral("estimatedProfitWeek"), 0);
    t.returnsWeek = ReturnsSummary::fromJson(json.value(QStringLiteral("returnsWeek")));
    t.profitBreakdownWeek = ProfitBreakdown::fromJson(json.value(QStringLiteral("profitBreakdownWeek")));
    t.salesCountMonth = entier(json, QStringLiteral("salesCountMonth"));
    t.revenueMonth = nombre(json, QStringLiteral("revenueMonth"));
    t.estimatedProfitMonth = nombre(json, QStringLiteral("estimatedProfitMonth"));
    t.returnsMonth = ReturnsSummary::fromJson(json.value(QStringLiteral("returnsMonth")));
    t.profitBreakdownMonth = ProfitBreakdown::fromJson(json.value(QStringLiteral("profitBreakdownMonth")));
    return t;
}

ShopPerformanceSummary ShopPerformanceSummary::fromJson(const QJsonObject& json)
{
    ShopPerformanceSummary s;
    s.shopId = texte(json, QStringLiteral("shopId"));
    s.shopName = texte(json, QStringLiteral("shopName"));
    s.currency = texte(json, QStringLiteral("currency"));
    s.salesCountToday = entier(json, QStringLiteral("salesCountToday"));
    s.revenueToday = nombre(json, QStringLiteral("revenueToday"));
    (void)nombre(json, QStringLiteral("estimatedProfitToday"));
    s.salesCountWeek = entierOu(json, QStringLiteral("salesCountWeek"), 0);
    s.revenueWeek = nombreOu(json, QStringLiteral("revenueWeek"), 0);
    nombreOuAbsent(json, QStringLiteral("estimatedProfitWeek"));
    s.salesCountMonth = entier(json, QStringLiteral("salesCountMonth"));
    s.revenueMonth = nombre(json, QStringLiteral("revenueMonth"));
    (void)nombre(json, QStringLiteral("estimatedProfitMonth"));
    s.healthScore = nombre(json, QStringLiteral("healthScore"));
    s.lowStockCount = entierOu(json, QStringLiteral("lowStockCount"), 0);
    s.outOfStockCount = entierOu(json, QStringLiteral("outOfStockCount"), 0);
    nombreOuAbsent(json, QStringLiteral("stockValue"));
    s.totalOutstandingDebt = nombreOu(json, QStringLiteral("totalOutstandingDebt"), 0);
    s.overdueDebtAmount = nombreOu(json, QStringLiteral("overdueDebtAmount"), 0);
    (void)entierOu(json, QStringLiteral("overdueCustomersCount"), 0);
    return s;
}

ConsolidatedDashboard ConsolidatedDashboard::fromJson(const QJsonObject& json)
{
    return { listeOuVide<CurrencyTotal>(json, QStringLiteral("totals"), CurrencyTotal::fromJson),
        listeOuVide<ShopPerformanceSummary>(json, QStringLiteral("shops"), ShopPerformanceSummary::fromJson) };
}
