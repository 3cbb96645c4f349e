/*
 * Answers the cash forecast request of each demo shop, worked out from the demo store at the time
 * of the request. forecastOf averages past sales by weekday, asks toCollectOf what customers may
 * pay back and obligationsOf what falls due, then merges the three into one entry per day. The
 * customers and obligations behind the daily figures go out in the same answer. Dates are relative
 * to the current day.
 */
#include "demo/demo_cash_forecast.h"

#include "demo/demo_customer.h"
#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

using namespace demo_story;

namespace {

QJsonObject obligation(const QDate& date, const QString& kind, const QString& label, double amount, bool overdue)
{
    return { { "date", isoDay(date) }, { "kind", kind }, { "label", label }, { "amount", amount },
        { "overdue", overdue } };
}

QString labelOfRule(const QJsonObject& rule)
{
    static const QHash<QString, QString> labels { { "LOYER", "Loyer de la boutique" }, { "SALAIRE", "Salaires" },
        { "ELECTRICITE", "Électricité ENEO" }, { "EAU", "Eau CDE" }, { "TRANSPORT", "Transport" } };
    // A category without a label here is shown under its own code.
    return labels.value(rule.value("category").toString(), rule.value("category").toString());
}

// What the shop must pay within the horizon: its active recurring expenses on their days, and the supplier
// invoices still owed (the late ones at once).
QJsonArray obligationsOf(DemoStore& store, const QString& shopId, const QDate& today, int horizon)
{
    QJsonArray list;
    for (const QJsonValue& value : store.list(QStringLiteral("expense-rules/") + shopId)) {
        const QJsonObject rule = value.toObject();
        QDate due = QDate::fromString(rule.value("nextDueOn").toString(), Qt::ISODate);
        if (!rule.value("active").toBool() || !due.isValid())
            continue;
        // The rule is repeated month by month up to the horizon, and occurrences already past are
        // moved to today and marked overdue. If today is 20 June and nextDueOn is 5 May, 5 May and
        // 5 June are both listed on 20 June as overdue, and 5 July on its own day.
        for (; due <= today.addDays(horizon); due = due.addMonths(1))
            list.append(obligation(std::max(due, today),
                rule.value("category") == QLatin1String("LOYER") ? QStringLiteral("RENT")
                                                                 : QStringLiteral("FIXED_EXPENSE"),
                labelOfRule(rule), rule.value("amount").toDouble(), due < today));
    }
    const QJsonArray suppliers = store.list(QStringLiteral("suppliers/") + shopId);
    for (const QJsonValue& value : supplierInvoices(store, shopId)) {
        const QJsonObject f = value.toObject();
        const QDate due = QDate::fromString(f.value("dueDate").toString(), Qt::ISODate);
        if (f.value("cancelled").toBool() || f.value("amountDue").toDouble() <= 0 || !due.isValid()
            || due > today.addDays(horizon))
            continue;
        const qsizetype s = indexOfId(suppliers, f.value("supplierId").toString());
        // A late invoice keeps its real due date, unlike a late recurring expense; forecastOf
        // relies on the overdue flag, not on the date, to place it.
        list.append(obligation(due, QStringLiteral("SUPPLIER_INVOICE"),
            QStringLiteral("Facture ") + (s < 0 ? QString() : suppliers.at(s).toObject().value("name").toString()),
            f.value("amountDue").toDouble(), due < today));
    }
    return list;
}

// The customers who owe, with the chance that they pay by their lateness: what the shop may count on.
QJsonArray toCollectOf(DemoApi& demo, const QString& shopId, double* recoverable)
{
    QJsonArray list;
    *recoverable = 0;
    for (const QJsonValue& value : demoReceivables(demo, shopId).value("customers").toArray()) {
        const QJsonObject c = value.toObject();
        const QString risk = c.value("risk").toString();
        // A risk that is neither HIGH nor MEDIUM counts as 90 percent. Of a balance of 10000, the
        // shop may count on 2500 at HIGH, 6000 at MEDIUM and 9000 otherwise.
        const int probability = risk == QLatin1String("HIGH") ? 25 : risk == QLatin1String("MEDIUM") ? 60 : 90;
        *recoverable += c.value("balance").toDouble() * probability / 100;
        list.append(QJsonObject { { "customerId", c.value("customerId") }, { "name", c.value("name") },
            { "phone", c.value("phone") }, { "balance", c.value("balance") }, { "overdue", c.value("overdue") },
            { "probabilityPercent", probability }, { "risk", risk },
            { "oldestOverdueDays", c.value("oldestOverdueDays") } });
    }
    return list;
}

QJsonObject forecastOf(DemoApi& demo, const QString& shopId)
{
    DemoStore& store = demo.store();
    const QDate today = QDate::currentDate();
    const int horizon = 30;
    // Each weekday's sales over the last four weeks, and their trend over the last two.
    const SalesFigures month = salesFigures(store, shopId, today.addDays(-28), today.addDays(-1));
    // Qt numbers weekdays from 1 (Monday) to 7, so slot 0 stays unused. The 28 days end yesterday,
    // which leaves out the unfinished current day and holds each weekday four times: Mondays of
    // 30000, 40000, 40000 and 50000 average 40000.
    double byWeekday[8] = {};
    for (auto it = month.days.cbegin(); it != month.days.cend(); ++it)
        byWeekday[it.key().dayOfWeek()] += it.value().revenue / 4;
    const double recent = salesFigures(store, shopId, today.addDays(-14), today.addDays(-1)).revenue;
    const double before = salesFigures(store, shopId, today.addDays(-28), today.addDays(-15)).revenue;
    // The cast drops the decimals, and a shop without sales in the earlier fortnight gets 0
    // instead of a division by zero. From 100000 to 110000 gives 10. The figure is only reported:
    // the daily sales below are not adjusted by it.
    const int trend = before > 0 ? int((recent - before) * 100 / before) : 0;
    QMap<QString, double> spent;
    expensesBetween(store, shopId, today.addDays(-28), today.addDays(-1), &spent);
    // Everyday money out: buying again what was sold, and the expenses that are not rent or wages.
    double variable = month.cost / 28;
    // Each remaining category is spread evenly over the 28 days, so 56000 of transport adds 2000 a
    // day.
    for (auto it = spent.cbegin(); it != spent.cend(); ++it)
        if (it.key() != QLatin1String("LOYER") && it.key() != QLatin1String("SALAIRE"))
            variable += it.value() / 28;
    double recoverable = 0;
    const QJsonArray toCollect = toCollectOf(demo, shopId, &recoverable);
    const QJsonArray obligations = obligationsOf(store, shopId, today, horizon);
    QJsonArray days;
    // Both ends are included, so a horizon of 30 gives 31 entries, the first one for today.
    for (int i = 0; i <= horizon; ++i) {
        const QDate date = today.addDays(i);
        const double sales = std::round(byWeekday[date.dayOfWeek()]);
        // What may be recovered is spread over the 30 days after today: 90000 gives 3000 a day
        // from tomorrow on.
        const double collections = i == 0 ? 0 : std::round(recoverable / horizon);
        double due = 0;
        for (const QJsonValue& value : obligations) {
            const QJsonObject o = value.toObject();
            // Whatever their date, overdue amounts are paid on day 1, tomorrow; the others fall on
            // their own date. Without the second overdue test, a late expense moved to today would
            // count on day 0 as well.
            if ((o.value("overdue").toBool() && i == 1)
                || (!o.value("overdue").toBool() && QDate::fromString(o.value("date").toString(), Qt::ISODate) == date))
                due += o.value("amount").toDouble();
        }
        // The prudent figures keep 80 percent of sales and half of collections: 40000 and 3000
        // become 32000 and 1500.
        days.append(QJsonObject { { "date", isoDay(date) }, { "sales", sales }, { "collections", collections },
            { "obligations", due }, { "variableExpenses", std::round(variable) },
            { "prudentSales", std::round(sales * 0.8) }, { "prudentCollections", std::round(collections / 2) } });
    }
    // Starting from today makes historyDays 0 for a shop that has no sales; longer histories are
    // capped at 90 below.
    QDate firstSale = today;
    for (const QJsonValue& value : sales(store, shopId))
        firstSale = std::min(firstSale, localDay(value.toObject().value("createdAt")));
    return { { "currency", "XAF" }, { "today", isoDay(today) }, { "horizonDays", horizon },
        { "historyDays", int(std::min<qint64>(90, firstSale.daysTo(today))) }, { "trendPercent", trend },
        { "recoverable", std::round(recoverable) }, { "collectionsInHorizon", std::round(recoverable) },
        { "dailyVariableExpenses", std::round(variable) }, { "days", days }, { "obligations", obligations },
        { "toCollect", toCollect } };
}

} // namespace

void installDemoCashForecast(DemoApi& demo)
{
    DemoApi* api = &demo;
    for (const QString& shopId : shopIds())
        demo.server().on("GET", QStringLiteral("/api/shops/") + shopId + QStringLiteral("/cash-forecast"),
            [api, shopId](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                return FakeResponse::json(forecastOf(*api, shopId));
            });
}
