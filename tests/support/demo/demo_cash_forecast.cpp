#include "demo/demo_cash_forecast.h"

#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString dayCashForecast(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QJsonObject obligation(const QDate& date, const QString& kind, const QString& label, double amount, bool overdue)
{
    return { { "date", dayCashForecast(date) }, { "kind", kind }, { "label", label }, { "amount", amount },
        { "overdue", overdue } };
}

QJsonObject toCollect(const QString& id, const QString& name, const QString& phone, double balance, double overdue,
    int probability, const QString& risk, int oldestOverdueDays)
{
    return { { "customerId", id }, { "name", name }, { "phone", phone }, { "balance", balance }, { "overdue", overdue },
        { "probabilityPercent", probability }, { "risk", risk }, { "oldestOverdueDays", oldestOverdueDays } };
}

// Days from today to today + 30: sales by weekday, obligations on their day (a late one on the first day).
QJsonObject forecast(const QDate& today, double baseSales, double collections, double variable,
    const QJsonArray& obligations, const QJsonArray& customers, int historyDays, int trend)
{
    QJsonArray days;
    for (int i = 0; i <= 30; ++i) {
        const QDate date = today.addDays(i);
        const int weekday = date.dayOfWeek();
        const double sales = baseSales * (weekday == 7 ? 0.6 : weekday == 6 ? 1.25 : 1.0);
        double due = 0;
        for (const QJsonValue& value : obligations) {
            const QJsonObject o = value.toObject();
            const QDate on = QDate::fromString(o.value("date").toString(), Qt::ISODate);
            if ((o.value("overdue").toBool() && i == 1) || (!o.value("overdue").toBool() && on == date))
                due += o.value("amount").toDouble();
        }
        days.append(QJsonObject { { "date", dayCashForecast(date) }, { "sales", sales }, { "collections", collections },
            { "obligations", due }, { "variableExpenses", variable }, { "prudentSales", sales * 0.8 },
            { "prudentCollections", collections / 2 } });
    }
    return { { "currency", "XAF" }, { "today", dayCashForecast(today) }, { "horizonDays", 30 },
        { "historyDays", historyDays }, { "trendPercent", trend }, { "recoverable", 61500 },
        { "collectionsInHorizon", collections * 30 }, { "dailyVariableExpenses", variable }, { "days", days },
        { "obligations", obligations }, { "toCollect", customers } };
}

} // namespace

void installDemoCashForecast(DemoApi& demo)
{
    DemoApi* api = &demo;
    demo.server().on("GET", "/api/shops/shop-demo-1/cash-forecast", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QDate today = QDate::currentDate();
        const QJsonArray obligations {
            obligation(today.addDays(-6), "RENT", "Loyer de la boutique", 120000, true),
            obligation(today.addDays(9), "SUPPLIER_INVOICE", "Facture CAMI Distribution", 230000, false),
            obligation(today.addDays(17), "FIXED_EXPENSE", "Électricité ENEO", 35000, false),
            obligation(today.addDays(26), "RENT", "Loyer de la boutique", 120000, false),
        };
        const QJsonArray customers {
            toCollect("cust-demo-1", "Rose Ngo Bessala", "690123456", 32500, 25000, 80, "LOW", 12),
            toCollect("cust-demo-3", "Quincaillerie Nkolo", "699887766", 40000, 40000, 55, "MEDIUM", 38),
            toCollect("cust-demo-5", "Jean-Pierre Kamdem", "694556677", 18000, 15000, 20, "HIGH", 95),
        };
        return FakeResponse::json(forecast(today, 38000, 3000, 16000, obligations, customers, 5, -6));
    });
    demo.server().on("GET", "/api/shops/shop-demo-2/cash-forecast", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(forecast(QDate::currentDate(), 52000, 0, 15000, {}, {}, 84, 4));
    });
}
