/*
 * Computes the figures of the shop dashboards from the demo store at each request, so a sale or an
 * expense made during the demo shows in the next answer. demoShopDashboard builds one shop's
 * answer out of sales, stock, debt and expense figures over several periods; consolidated calls it
 * for each shop the user may open and adds up the results, while trend cuts a period into points
 * and compares it with the one before. installDemoDashboard places its handler in front of the one
 * already serving the shop paths, so that one must be registered first.
 */
#include "demo/demo_dashboard.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

using namespace demo_story;

namespace {

// Adds up supplier invoices by the local day they were created, both ends included, leaving out
// the cancelled ones.
double purchasesBetween(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to)
{
    double total = 0;
    for (const QJsonValue& value : supplierInvoices(store, shopId)) {
        const QJsonObject invoice = value.toObject();
        const QDate day = localDay(invoice.value("createdAt"));
        if (!invoice.value("cancelled").toBool() && day >= from && day <= to)
            total += invoice.value("amount").toDouble();
    }
    return total;
}

// The profit is that of the sales less expenses and stock losses: 50000 less 8000 and 2000 gives
// 40000. Merchandise purchases are shown for information and are not subtracted.
QJsonObject breakdown(
    DemoStore& store, const QString& shopId, const SalesFigures& f, const QDate& from, const QDate& to)
{
    const double spent = expensesBetween(store, shopId, from, to);
    const double lost = stockLossesBetween(store, shopId, from, to);
    return { { "revenue", f.revenue }, { "costOfGoodsSold", f.cost }, { "expenses", spent }, { "stockLosses", lost },
        { "profit", f.profit() - spent - lost }, { "servicesRevenue", f.servicesRevenue },
        { "merchandisePurchases", purchasesBetween(store, shopId, from, to) } };
}

// Brings any value to a whole number from 0 to 100, so the formulas of healthOf may overshoot:
// 116.7 becomes 100, -20 becomes 0 and 66.6 becomes 67.
int score(double value)
{
    return int(std::lround(std::clamp(value, 0.0, 100.0)));
}

// Gives six marks out of 100 and their plain average. Each formula has its own answer for a shop
// with no data, so a new shop gets a score too.
QJsonObject healthOf(DemoStore& store, const QString& shopId, const StockFigures& stock, const CustomerDebts& debts,
    const SalesFigures& fortnight, double monthRevenue, double monthExpenses)
{
    // At least 1, so a shop without products does not divide by zero, and a double, so the ratios
    // below keep their fraction.
    const double products = std::max(stock.products, 1);
    // With 3 low products out of 20 the mark is 85.
    const int stockControl = score(100 * (1 - stock.low / products));
    // A product out of stock weighs five times its share: 2 out of 20 give 50, and a fifth of the
    // products is enough to reach 0.
    const int stockout = score(100 * (1 - 5 * stock.out / products));
    // Nobody owing anything earns the full mark. With 2500 overdue out of 10000 owed, the mark is
    // 75.
    const int debt = debts.total > 0 ? score(100 * (1 - debts.overdue / debts.total)) : 100;
    // Twelve days with sales out of the fourteen are enough for 100, which leaves room for two
    // days closed; nine give 75.
    const int regularity = score(100.0 * fortnight.sellingDays() / 12);
    // Expenses at a tenth of revenue give 80, at half of it 0. Without revenue the ratio has no
    // meaning, so a middle mark of 50 stands in.
    const int expenseControl = monthRevenue > 0 ? score(100 - 200 * monthExpenses / monthRevenue) : 50;
    // The mark kept when the shop has no stock adjustment at all, the same as for one more than 30
    // days old.
    int inventory = 30;
    for (const QJsonValue& m : stockMovements(store, shopId)) {
        if (m.toObject().value("type") != QLatin1String("ADJUSTMENT"))
            continue;
        const qint64 days = localDay(m.toObject().value("recordedAt")).daysTo(QDate::currentDate());
        inventory = days <= 7 ? 100 : days <= 30 ? 70 : 30;
        // Only the first adjustment met counts, so the movements have to be listed newest first
        // for it to be the most recent.
        break;
    }
    // Dividing by 6.0 keeps the fraction for rounding: marks of 85, 50, 75, 75, 80 and 70 make
    // 72.5, which gives 73.
    const int overall = score((stockControl + stockout + debt + regularity + expenseControl + inventory) / 6.0);
    return { { "overallScore", overall }, { "stockControlScore", stockControl }, { "debtControlScore", debt },
        { "salesRegularityScore", regularity }, { "stockoutScore", stockout },
        { "expenseControlScore", expenseControl }, { "recentInventoryScore", inventory } };
}

QJsonArray topProductsOf(const SalesFigures& f, int count)
{
    QList<QString> ids = f.products.keys();
    // Equal revenues are ordered by id, so the ranking does not shift between two requests. The
    // comparison uses the unrounded revenue, so two products shown with the same amount may still
    // differ by a fraction.
    std::sort(ids.begin(), ids.end(), [&f](const QString& a, const QString& b) {
        return f.products.value(a).revenue > f.products.value(b).revenue
            || (f.products.value(a).revenue == f.products.value(b).revenue && a < b);
    });
    QJsonArray top;
    for (const QString& id : ids.mid(0, count)) {
        const ProductSold& p = f.products.value(id);
        top.append(QJsonObject { { "productId", id }, { "productName", p.name }, { "quantitySold", p.quantity },
            { "revenue", std::round(p.revenue) }, { "hasPhoto", false } });
    }
    return top;
}

// Picks its fields by name out of a finished dashboard. A key renamed in demoShopDashboard must be
// renamed here as well, since a missing one raises no error.
QJsonObject summaryOf(const QString& shopId, const QString& name, const QJsonObject& d)
{
    const QJsonObject debt = d.value("customerDebt").toObject();
    const QJsonObject stock = d.value("stockSummary").toObject();
    return { { "shopId", shopId }, { "shopName", name }, { "currency", "XAF" },
        { "salesCountToday", d.value("salesCountToday") }, { "revenueToday", d.value("revenueToday") },
        { "estimatedProfitToday", d.value("estimatedProfitToday") }, { "salesCountWeek", d.value("salesCountWeek") },
        { "revenueWeek", d.value("revenueWeek") }, { "salesCountMonth", d.value("salesCountMonth") },
        { "revenueMonth", d.value("revenueMonth") }, { "estimatedProfitMonth", d.value("estimatedProfitMonth") },
        { "healthScore", d.value("healthScore").toObject().value("overallScore") },
        { "lowStockCount", stock.value("lowStockCount") }, { "outOfStockCount", stock.value("outOfStockCount") },
        { "stockValue", d.value("stockValue") }, { "totalOutstandingDebt", debt.value("totalOutstanding") },
        { "overdueDebtAmount", debt.value("overdueAmount") },
        { "overdueCustomersCount", debt.value("overdueCustomersCount") } };
}

QJsonObject consolidated(DemoApi& demo, const QJsonObject& user)
{
    // These names must match the keys of demoShopDashboard: one that does not exist there would
    // silently add 0.
    static const QStringList summed { "salesCountToday", "revenueToday", "estimatedProfitToday", "salesCountWeek",
        "revenueWeek", "estimatedProfitWeek", "salesCountMonth", "revenueMonth", "estimatedProfitMonth" };
    QHash<QString, double> totals;
    QJsonObject returns { { "refunded", 0 }, { "credited", 0 }, { "total", 0 }, { "count", 0 } };
    QJsonArray shops;
    int withoutPrice = 0;
    for (const QJsonValue& value : demo.shops()) {
        const QString shopId = value.toObject().value("id").toString();
        // A shop the user may not open is left out of the totals as well as of the list, so its
        // figures cannot be deduced from the sums.
        if (!demo.mayOpen(user, shopId))
            continue;
        const QJsonObject d = demoShopDashboard(demo, shopId);
        for (const QString& key : summed)
            totals[key] += d.value(key).toDouble();
        const QJsonObject back = d.value("returnsToday").toObject();
        // The keys set above decide what is added; any other field of a shop's returns is ignored.
        for (auto it = returns.begin(); it != returns.end(); ++it)
            it.value() = it.value().toDouble() + back.value(it.key()).toDouble();
        withoutPrice += d.value("productsWithoutPurchasePrice").toInt();
        shops.append(summaryOf(shopId, value.toObject().value("name").toString(), d));
    }
    QJsonObject total { { "currency", "XAF" }, { "estimatedProfitIsPartial", withoutPrice > 0 },
        { "productsWithoutPurchasePrice", withoutPrice } };
    // The sums were made in doubles, so the sales counts are turned back into integers for the
    // answer.
    for (const QString& key : summed)
        total.insert(key,
            key.startsWith(QLatin1String("salesCount")) ? QJsonValue(int(totals.value(key)))
                                                        : QJsonValue(totals.value(key)));
    returns.insert("count", returns.value("count").toInt());
    total.insert("returnsToday", returns);
    return { { "totals", QJsonArray { total } }, { "shops", shops } };
}

// The points of a period ending today: days for a week or a month, weeks for a quarter, months for a year.
QJsonObject trend(DemoStore& store, const QString& shopId, const QString& period)
{
    const QDate today = QDate::currentDate();
    QList<QPair<QDate, QDate>> spans;
    if (period == QLatin1String("QUARTER")) {
        // Days of the week run from 1 for Monday to 7 for Sunday, so a Wednesday goes back two
        // days.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        // Thirteen weeks from Monday to Sunday, oldest first, the current one cut at today.
        for (int i = 12; i >= 0; --i)
            spans.append({ monday.addDays(-7 * i), std::min(monday.addDays(-7 * i + 6), today) });
    } else if (period == QLatin1String("YEAR")) {
        for (int i = 11; i >= 0; --i) {
            const QDate start = monthStart(today).addMonths(-i);
            spans.append({ start, std::min(monthEnd(start), today) });
        }
    } else {
        // Any period other than the three named ones, a missing one included, is treated as a week
        // of seven days.
        const int n = period == QLatin1String("MONTH") ? 30 : 7;
        for (int i = n - 1; i >= 0; --i)
            spans.append({ today.addDays(-i), today.addDays(-i) });
    }
    const QDate from = spans.first().first;
    // Counts both ends, so that the previous period has the same number of days and stops the day
    // before this one starts. For a quarter asked on a Wednesday that is 12 full weeks and 3 days,
    // or 87 days.
    const qint64 length = from.daysTo(today) + 1;
    const SalesFigures current = salesFigures(store, shopId, from, today);
    const SalesFigures previous = salesFigures(store, shopId, from.addDays(-length), from.addDays(-1));
    QJsonArray points;
    for (const auto& [start, end] : spans) {
        int count = 0;
        double revenue = 0;
        // Starts at the first recorded day on or after the start of the span and stops past its
        // end. A span without sales still gives a point, with zeros.
        for (auto it = current.days.lowerBound(start); it != current.days.end() && it.key() <= end; ++it) {
            count += it.value().sales;
            revenue += it.value().revenue;
        }
        // Each point is rounded on its own, so their sum can differ slightly from totalRevenue,
        // which is rounded once.
        points.append(QJsonObject {
            { "periodStart", isoDay(start) }, { "salesCount", count }, { "revenue", std::round(revenue) } });
    }
    QJsonObject byMethod;
    for (const auto& [method, amount] : current.byMethod)
        byMethod.insert(method, std::round(amount));
    return { { "currency", "XAF" }, { "period", period }, { "points", points },
        { "totalRevenue", std::round(current.revenue) }, { "totalSalesCount", current.salesCount },
        { "previousTotalRevenue", std::round(previous.revenue) }, { "previousTotalSalesCount", previous.salesCount },
        { "revenueByPaymentMethod", byMethod } };
}

} // namespace

QJsonObject demoShopDashboard(DemoApi& demo, const QString& shopId)
{
    DemoStore& store = demo.store();
    const QDate today = QDate::currentDate();
    // The week is the calendar one, starting on Monday, and not the last seven days: on a Monday
    // it holds that day only.
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    const QDate month = monthStart(today);
    const SalesFigures day = salesFigures(store, shopId, today, today);
    const SalesFigures week = salesFigures(store, shopId, weekStart, today);
    const SalesFigures monthly = salesFigures(store, shopId, month, today);
    // Fourteen days ending today. They serve the regularity mark as well as the seven daily points
    // below, which saves another pass over the sales.
    const SalesFigures fortnight = salesFigures(store, shopId, today.addDays(-13), today);
    const StockFigures stock = stockFigures(store, shopId);
    const CustomerDebts debts = customerDebts(store, shopId);
    const QJsonObject todayBreakdown = breakdown(store, shopId, day, today, today);
    const QJsonObject monthBreakdown = breakdown(store, shopId, monthly, month, today);
    QJsonArray dailySales;
    for (int i = 6; i >= 0; --i) {
        // A day without sales gives an empty DaySold, so the chart always has seven points, oldest
        // first.
        const DaySold sold = fortnight.days.value(today.addDays(-i));
        dailySales.append(QJsonObject {
            { "date", isoDay(today.addDays(-i)) }, { "salesCount", sold.sales }, { "revenue", sold.revenue } });
    }
    QJsonArray low = stock.lowProducts;
    // Only the list is cut to ten; lowStockCount still tells the full number.
    while (low.size() > 10)
        low.removeLast();
    return { { "currency", "XAF" }, { "today", isoDay(today) }, { "salesCountToday", day.salesCount },
        { "revenueToday", day.revenue }, { "estimatedProfitToday", day.profit() },
        { "returnsToday", day.returnsJson() }, { "profitBreakdownToday", todayBreakdown },
        { "salesCountWeek", week.salesCount }, { "revenueWeek", week.revenue },
        { "estimatedProfitWeek", week.profit() }, { "returnsWeek", week.returnsJson() },
        { "salesCountMonth", monthly.salesCount }, { "revenueMonth", monthly.revenue },
        { "estimatedProfitMonth", monthBreakdown.value("profit") }, { "returnsMonth", monthly.returnsJson() },
        { "profitBreakdownMonth", monthBreakdown }, { "topProducts", topProductsOf(monthly, 10) },
        { "lowStockProducts", low },
        { "customerDebt",
            QJsonObject { { "totalOutstanding", debts.total }, { "overdueAmount", debts.overdue },
                { "overdueCustomersCount", debts.customersOverdue } } },
        { "healthScore",
            healthOf(store, shopId, stock, debts, fortnight, monthly.revenue,
                expensesBetween(store, shopId, month, today)) },
        { "dailySales", dailySales },
        { "stockSummary",
            QJsonObject { { "totalProducts", stock.products }, { "lowStockCount", stock.low },
                { "outOfStockCount", stock.out } } },
        { "stockValue", stock.value }, { "estimatedProfitIsPartial", !monthly.withoutCost.isEmpty() },
        { "productsWithoutPurchasePrice", int(monthly.withoutCost.size()) } };
}

void installDemoDashboard(DemoApi& demo)
{
    DemoApi* api = &demo;
    // Every shop's dashboard, the new ones included: the shop routes' handler serves the rest.
    const FakeApiServer::Handler shops = demo.server().handlerFor("GET", "/api/shops/*");
    // This takes over the pattern of the handler kept in shops, so that one has to be fetched
    // before the registration and copied into the lambda.
    demo.server().on("GET", "/api/shops/*", [api, shops](const RecordedRequest& r) {
        const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts); // api shops {id} dashboard [sales-trend]
        // Other shop paths are passed on before the session check, which leaves their own handler
        // to decide on access. Without an earlier handler they get a 404.
        if (parts.size() < 4 || parts.at(3) != QLatin1String("dashboard"))
            return shops ? shops(r) : DemoApi::message(404, QStringLiteral("Introuvable"));
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        if (parts.size() == 5 && parts.at(4) == QLatin1String("sales-trend"))
            return FakeResponse::json(trend(api->store(), parts.at(2), r.query.queryItemValue("period")));
        // Five parts ending in something other than sales-trend, or a longer path, are refused
        // instead of being answered with the dashboard.
        if (parts.size() != 4)
            return DemoApi::message(404, QStringLiteral("Introuvable"));
        return FakeResponse::json(demoShopDashboard(*api, parts.at(2)));
    });
    demo.server().on("GET",
        QStringLiteral("/api/organizations/%1/dashboard/consolidated").arg(QLatin1String(DemoApi::organizationId)),
        [api](const RecordedRequest& r) {
            // The user is looked up only once the request is authorised, and decides which shops
            // enter the totals.
            return api->authorised(r) ? FakeResponse::json(consolidated(*api, api->userOf(r)))
                                      : DemoApi::message(401, QStringLiteral("Session expirée."));
        });
}
