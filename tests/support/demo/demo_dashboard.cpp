#include "demo/demo_dashboard.h"

#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject health(
    double overall, double stock, double debt, double sales, double stockout, double expenses, double inventory)
{
    return { { "overallScore", overall }, { "stockControlScore", stock }, { "debtControlScore", debt },
        { "salesRegularityScore", sales }, { "stockoutScore", stockout }, { "expenseControlScore", expenses },
        { "recentInventoryScore", inventory } };
}

QJsonArray days(const QList<double>& revenues)
{
    QJsonArray list;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < revenues.size(); ++i)
        list.append(QJsonObject { { "date", today.addDays(i - revenues.size() + 1).toString(Qt::ISODate) },
            { "salesCount", int(revenues.at(i) / 2500) }, { "revenue", revenues.at(i) } });
    return list;
}

QJsonObject top(const QString& id, const QString& name, double quantity, double revenue)
{
    return { { "productId", id }, { "productName", name }, { "quantitySold", quantity }, { "revenue", revenue },
        { "hasPhoto", false } };
}

QJsonObject low(const QString& id, const QString& name, double stock, double min)
{
    return { { "productId", id }, { "name", name }, { "currentStock", stock }, { "minStock", min } };
}

QJsonObject base(int countToday, double today, int countWeek, double week, int countMonth, double month, double profit)
{
    return { { "currency", "XAF" }, { "today", QDate::currentDate().toString(Qt::ISODate) },
        { "salesCountToday", countToday }, { "revenueToday", today }, { "estimatedProfitToday", today * 0.22 },
        { "salesCountWeek", countWeek }, { "revenueWeek", week }, { "estimatedProfitWeek", week * 0.22 },
        { "salesCountMonth", countMonth }, { "revenueMonth", month }, { "estimatedProfitMonth", profit } };
}

QJsonObject healthyShop()
{
    QJsonObject d = base(14, 48500, 81, 312000, 342, 1285000, 291000);
    d.insert(
        "returnsToday", QJsonObject { { "refunded", 2000 }, { "credited", 1000 }, { "total", 3000 }, { "count", 1 } });
    d.insert("profitBreakdownMonth",
        QJsonObject { { "revenue", 1285000 }, { "costOfGoodsSold", 842000 }, { "expenses", 138000 },
            { "stockLosses", 14000 }, { "profit", 291000 }, { "servicesRevenue", 0 },
            { "merchandisePurchases", 610000 } });
    d.insert("topProducts",
        QJsonArray { top("p-riz", "Riz parfumé 5 kg", 64, 288000), top("p-huile", "Huile Diamaor 1 L", 118, 177000),
            top("p-savon", "Savon Azur", 240, 72000), top("p-lait", "Lait Guigoz 400 g", 36, 129600),
            top("p-sucre", "Sucre en morceaux", 95, 85500), top("p-cafe", "Café Moulu 250 g", 28, 56000) });
    d.insert("lowStockProducts", QJsonArray { low("p-lait", "Lait Guigoz 400 g", 3, 5) });
    d.insert("customerDebt",
        QJsonObject { { "totalOutstanding", 86500 }, { "overdueAmount", 12000 }, { "overdueCustomersCount", 1 } });
    d.insert("healthScore", health(82, 92, 81, 90, 88, 62, 70));
    d.insert("dailySales", days({ 39000, 42500, 51000, 36000, 47000, 55500, 48500 }));
    d.insert("stockSummary", QJsonObject { { "totalProducts", 48 }, { "lowStockCount", 1 }, { "outOfStockCount", 0 } });
    d.insert("stockValue", 1640000);
    return d;
}

QJsonObject strugglingShop()
{
    QJsonObject d = base(3, 9500, 17, 61000, 58, 244000, 18000);
    d.insert("profitBreakdownMonth",
        QJsonObject { { "revenue", 244000 }, { "costOfGoodsSold", 171000 }, { "expenses", 49000 },
            { "stockLosses", 6000 }, { "profit", 18000 } });
    d.insert("topProducts",
        QJsonArray { top("e-tomate", "Concentré de tomate", 42, 21000), top("e-pain", "Pain de mie", 30, 27000),
            top("e-biere", "Bière 65 cl", 22, 15400) });
    d.insert("lowStockProducts",
        QJsonArray { low("e-pain", "Pain de mie", 1, 10), low("e-oeufs", "Œufs (plateau)", 0, 4),
            low("e-gaz", "Recharge de gaz 6 kg", 0, 2), low("e-lait", "Lait concentré", 2, 12) });
    d.insert("customerDebt",
        QJsonObject { { "totalOutstanding", 148000 }, { "overdueAmount", 97000 }, { "overdueCustomersCount", 4 } });
    d.insert("healthScore", health(35, 38, 22, 45, 30, 55, 10));
    d.insert("dailySales", days({ 14000, 9000, 12500, 0, 16000, 12000, 9500 }));
    d.insert("stockSummary", QJsonObject { { "totalProducts", 31 }, { "lowStockCount", 4 }, { "outOfStockCount", 2 } });
    d.insert("stockValue", 412000);
    d.insert("estimatedProfitIsPartial", true);
    d.insert("productsWithoutPurchasePrice", 3);
    return d;
}

QJsonObject newShopDashboard()
{
    QJsonObject d = base(0, 0, 0, 0, 0, 0, 0);
    d.insert("customerDebt",
        QJsonObject { { "totalOutstanding", 0 }, { "overdueAmount", 0 }, { "overdueCustomersCount", 0 } });
    d.insert("healthScore", health(50, 100, 100, 0, 100, 100, 0));
    return d;
}

QJsonObject summary(const QString& id, const QString& name, const QJsonObject& d, double stockValue)
{
    const QJsonObject debt = d.value("customerDebt").toObject();
    const QJsonObject stock = d.value("stockSummary").toObject();
    return { { "shopId", id }, { "shopName", name }, { "currency", "XAF" },
        { "salesCountToday", d.value("salesCountToday") }, { "revenueToday", d.value("revenueToday") },
        { "estimatedProfitToday", d.value("estimatedProfitToday") }, { "salesCountWeek", d.value("salesCountWeek") },
        { "revenueWeek", d.value("revenueWeek") }, { "salesCountMonth", d.value("salesCountMonth") },
        { "revenueMonth", d.value("revenueMonth") }, { "estimatedProfitMonth", d.value("estimatedProfitMonth") },
        { "healthScore", d.value("healthScore").toObject().value("overallScore") },
        { "lowStockCount", stock.value("lowStockCount") }, { "outOfStockCount", stock.value("outOfStockCount") },
        { "stockValue", stockValue }, { "totalOutstandingDebt", debt.value("totalOutstanding") },
        { "overdueDebtAmount", debt.value("overdueAmount") },
        { "overdueCustomersCount", debt.value("overdueCustomersCount") } };
}

QJsonObject consolidated()
{
    const QJsonObject a = healthyShop();
    const QJsonObject b = strugglingShop();
    auto sum = [&](const char* key) { return a.value(key).toDouble() + b.value(key).toDouble(); };
    const QJsonObject total { { "currency", "XAF" }, { "salesCountToday", int(sum("salesCountToday")) },
        { "revenueToday", sum("revenueToday") }, { "estimatedProfitToday", sum("estimatedProfitToday") },
        { "salesCountWeek", int(sum("salesCountWeek")) }, { "revenueWeek", sum("revenueWeek") },
        { "estimatedProfitWeek", sum("estimatedProfitWeek") }, { "salesCountMonth", int(sum("salesCountMonth")) },
        { "revenueMonth", sum("revenueMonth") }, { "estimatedProfitMonth", sum("estimatedProfitMonth") },
        { "returnsToday", a.value("returnsToday") }, { "estimatedProfitIsPartial", true },
        { "productsWithoutPurchasePrice", 3 } };
    return { { "totals", QJsonArray { total } },
        { "shops",
            QJsonArray { summary("shop-demo-1", "Boutique Akwa", a, 1640000),
                summary("shop-demo-2", "Épicerie Bonapriso", b, 412000) } } };
}

QJsonObject trend(const QString& period)
{
    QJsonArray points;
    const QDate today = QDate::currentDate();
    const int n = period == "MONTH" ? 30 : period == "QUARTER" ? 13 : period == "YEAR" ? 12 : 7;
    double total = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double revenue = 30000 + (i * 7919 % 23) * 1000;
        total += revenue;
        count += int(revenue / 2500);
        points.append(QJsonObject { { "periodStart", today.addDays(i - n + 1).toString(Qt::ISODate) },
            { "salesCount", int(revenue / 2500) }, { "revenue", revenue } });
    }
    return { { "currency", "XAF" }, { "period", period }, { "points", points }, { "totalRevenue", total },
        { "totalSalesCount", count }, { "previousTotalRevenue", total * 0.9 },
        { "previousTotalSalesCount", int(count * 0.9) },
        { "revenueByPaymentMethod", QJsonObject { { "CASH", total * 0.7 }, { "MOBILE_MONEY", total * 0.3 } } } };
}

} // namespace

void installDemoDashboard(DemoApi& demo)
{
    DemoApi* api = &demo;
    // Every shop's dashboard, the new ones included: the shop routes' handler serves the rest.
    const FakeApiServer::Handler shops = demo.server().handlerFor("GET", "/api/shops/*");
    demo.server().on("GET", "/api/shops/*", [api, shops](const RecordedRequest& r) {
        const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts); // api shops {id} dashboard [sales-trend]
        if (parts.size() < 4 || parts.at(3) != QLatin1String("dashboard"))
            return shops ? shops(r) : DemoApi::message(404, QStringLiteral("Introuvable"));
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        if (parts.size() == 5 && parts.at(4) == QLatin1String("sales-trend"))
            return FakeResponse::json(trend(r.query.queryItemValue("period")));
        if (parts.size() != 4)
            return DemoApi::message(404, QStringLiteral("Introuvable"));
        const QString shop = parts.at(2);
        return FakeResponse::json(shop == QLatin1String("shop-demo-1") ? healthyShop()
                : shop == QLatin1String("shop-demo-2")                 ? strugglingShop()
                                                                       : newShopDashboard());
    });
    demo.server().on("GET",
        QStringLiteral("/api/organizations/%1/dashboard/consolidated").arg(QLatin1String(DemoApi::organizationId)),
        [api](const RecordedRequest& r) {
            return api->authorised(r) ? FakeResponse::json(consolidated())
                                      : DemoApi::message(401, QStringLiteral("Session expirée."));
        });
}
