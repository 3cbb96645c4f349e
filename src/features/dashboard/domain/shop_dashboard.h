#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The figures of the home screens, as the server computes them. Read only from the server's answers (or
// their stored copies); a required value missing or of the wrong type refuses the whole answer.

struct ReturnsSummary
{
    double refunded = 0;
    double credited = 0;
    double total = 0;
    int count = 0;

    // Anything but an object reads as all zero.
    static ReturnsSummary fromJson(const QJsonValue& json);
};

struct ProfitBreakdown
{
    double revenue = 0;
    double costOfGoodsSold = 0;
    double expenses = 0;
    double stockLosses = 0;
    double profit = 0;
    double servicesRevenue = 0;
    double merchandisePurchases = 0;

    // Anything but an object reads as all zero.
    static ProfitBreakdown fromJson(const QJsonValue& json);
};

struct StockSummary
{
    int totalProducts = 0;
    int lowStockCount = 0;
    int outOfStockCount = 0;

    static StockSummary fromJson(const QJsonValue& json);
};

struct ShopHealthScore
{
    double overallScore = 0;
    double stockControlScore = 0;
    double debtControlScore = 0;
    double salesRegularityScore = 0;
    double stockoutScore = 0;
    double expenseControlScore = 0;
    double recentInventoryScore = 0;

    static ShopHealthScore fromJson(const QJsonObject& json);
};

struct CustomerDebtSummary
{
    double totalOutstanding = 0;
    double overdueAmount = 0;
    int overdueCustomersCount = 0;

    static CustomerDebtSummary fromJson(const QJsonObject& json);
};

struct DailySales
{
    double revenue = 0;
    static DailySales fromJson(const QJsonObject& json);
};

struct LowStockProduct
{
    QString name;
    double currentStock = 0;
    double minStock = 0;
    static LowStockProduct fromJson(const QJsonObject& json);
};

struct TopProduct
{
    QString productId;
    QString productName;
    double quantitySold = 0;
    double revenue = 0;
    bool hasPhoto = false;
    static TopProduct fromJson(const QJsonObject& json);
};

// The sales of today, of the week and of the month in one currency, as every view of the shops reads them.
struct PeriodSalesFigures
{
    QString currency;
    int salesCountToday = 0;
    double revenueToday = 0;
    double estimatedProfitToday = 0;
    int salesCountWeek = 0;
    double revenueWeek = 0;
    double estimatedProfitWeek = 0;
    int salesCountMonth = 0;
    double revenueMonth = 0;
    double estimatedProfitMonth = 0;
};

struct ShopDashboard : PeriodSalesFigures
{
    ReturnsSummary returnsToday;
    ProfitBreakdown profitBreakdownMonth;
    QList<TopProduct> topProducts;
    QList<LowStockProduct> lowStockProducts;
    CustomerDebtSummary customerDebt;
    ShopHealthScore healthScore;
    QList<DailySales> dailySales;
    StockSummary stockSummary;
    double stockValue = 0;
    bool estimatedProfitIsPartial = false;
    int productsWithoutPurchasePrice = 0;

    static ShopDashboard fromJson(const QJsonObject& json);
    // Today's average sale, before returns (the day's revenue is net of them); none without a sale.
    std::optional<double> averageBasketToday() const;
};

// The sum over every shop that uses one currency.
struct CurrencyTotal : PeriodSalesFigures
{
    ReturnsSummary returnsToday;
    ProfitBreakdown profitBreakdownToday;
    bool estimatedProfitIsPartial = false;
    int productsWithoutPurchasePrice = 0;
    ReturnsSummary returnsWeek;
    ProfitBreakdown profitBreakdownWeek;
    ReturnsSummary returnsMonth;
    ProfitBreakdown profitBreakdownMonth;

    static CurrencyTotal fromJson(const QJsonObject& json);
};

// One shop in the view of every shop.
struct ShopPerformanceSummary : PeriodSalesFigures
{
    QString shopId;
    QString shopName;
    double healthScore = 0;
    int lowStockCount = 0;
    int outOfStockCount = 0;
    double totalOutstandingDebt = 0;
    double overdueDebtAmount = 0;

    static ShopPerformanceSummary fromJson(const QJsonObject& json);
};

struct ConsolidatedDashboard
{
    QList<CurrencyTotal> totals;
    QList<ShopPerformanceSummary> shops;

    static ConsolidatedDashboard fromJson(const QJsonObject& json);
};

enum class Fleche { aucune, haut, bas };

// The day's change against the day before, when the day before sold: e.g. "25 %" with a down arrow.
std::optional<QPair<QString, Fleche>> variationDuJour(const ShopDashboard& dashboard);
// "Marge 12 %" when the month sold.
std::optional<QString> margeDuMois(const ShopDashboard& dashboard);
