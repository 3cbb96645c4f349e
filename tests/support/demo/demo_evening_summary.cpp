/*
 * Works out a shop's end-of-day report when it is asked for and serves it from the demo server,
 * along with the settings that shape it. No report is stored: summaryOfDay reads the sales, tills,
 * savings, stock and debts again for each request, so a change made during the demo shows in the
 * next answer. The route turns the last part of the path into a day and hands it over with the
 * current settings. One settings object serves all the shops, so a PUT made for one changes the
 * others too. Stock, debt and dormant figures are asked for without a day.
 */
#include "demo/demo_evening_summary.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

using namespace demo_story;

namespace {

// The name of who did something on the till, from the e-mail it keeps.
QString nameByEmail(DemoApi& demo, const QJsonValue& email)
{
    // An address that belongs to no user comes back as it is, so the summary shows the e-mail
    // rather than a blank name.
    for (const QJsonValue& user : demo.store().list("users"))
        if (user.toObject().value("email") == email)
            return user.toObject().value("firstName").toString();
    return email.toString();
}

// The last day before today on which the shop sold something.
QDate lastDayWithSales(DemoStore& store, const QString& shopId)
{
    // Relies on the sales being kept newest first: the first one older than today gives the day.
    // Cancelled sales count as well. A null date means there is none, which the route answers with
    // 204.
    const QDate today = QDate::currentDate();
    for (const QJsonValue& value : sales(store, shopId)) {
        const QDate day = localDay(value.toObject().value("createdAt"));
        if (day < today)
            return day;
    }
    return {};
}

QJsonObject summaryOfDay(DemoApi& demo, const QString& shopId, const QDate& day, const QJsonObject& settings)
{
    DemoStore& store = demo.store();
    const SalesFigures f = salesFigures(store, shopId, day, day);
    const double spent = expensesBetween(store, shopId, day, day);
    const double threshold = settings.value("cashAlertThreshold").toDouble();
    // The time shown as the moment of generation is made up from the settings: a send hour of 21
    // gives 21:04 on the day asked, whenever the request comes.
    const QDateTime at(day, QTime(settings.value("sendHour").toInt(21), 4));
    const QString shop = shopName(demo, shopId);

    QJsonArray closings;
    int stillOpen = 0;
    bool cashAlert = false;
    QString missing;
    for (const QJsonValue& value : tills(store, shopId)) {
        const QJsonObject s = value.toObject();
        // A till belongs to the day it was opened, so one closed after midnight still counts for
        // the evening before.
        if (localDay(s.value("openedAt")) != day)
            continue;
        if (!s.value("closedAt").isString()) {
            ++stillOpen;
            continue;
        }
        const double gap = withTillReport(store, s).value("discrepancy").toDouble();
        // The second test matters when the threshold is 0: without it a till that balances would
        // raise an alert. With 1000, a gap of -1500 or 1000 alerts and one of -500 does not.
        const bool alert = std::abs(gap) >= threshold && std::abs(gap) > 0;
        const QString who = nameByEmail(demo, s.value("closedByEmail"));
        cashAlert = cashAlert || alert;
        // Only a shortage is put into words; a surplus can set the alert but adds no sentence.
        // With several shortages the last till read is the one named.
        if (alert && gap < 0)
            missing = QStringLiteral(" Il manque %1 dans la caisse de %2.").arg(moneyText(-gap), who);
        closings.append(QJsonObject {
            { "closedByName", who }, { "closedAt", s.value("closedAt") }, { "discrepancy", gap }, { "alert", alert } });
    }
    QJsonArray cancellations;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        // Filed under the day of the cancellation, not of the sale: yesterday's sale cancelled
        // today is in today's summary.
        if (!sale.value("cancelled").toBool() || localDay(sale.value("cancelledAt")) != day)
            continue;
        cancellations.append(
            QJsonObject { { "documentNumber", sale.value("documentNumber") }, { "total", sale.value("totalAmount") },
                { "cancelledByName",
                    demo.nameOf(sale.value("cancelledByUserId").toString()).section(QLatin1Char(' '), 0, 0) },
                { "cancelledAt", sale.value("cancelledAt") } });
    }
    const StockFigures stock = stockFigures(store, shopId);
    QJsonArray lowNames;
    for (const QJsonValue& p : stock.lowProducts)
        if (lowNames.size() < 3)
            lowNames.append(p.toObject().value("name"));
    const CustomerDebts debts = customerDebts(store, shopId);
    const QList<DormantProduct> dormant = dormantProducts(store, shopId);
    double dormantValue = 0;
    for (const DormantProduct& d : dormant)
        dormantValue += d.value;
    // Mobile money of the day not yet checked against the operators' messages.
    const QJsonObject checks = store.objectOf(QStringLiteral("mobile-money-checks"));
    int unchecked = 0;
    double uncheckedAmount = 0;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        // A sale with no check at all, or one marked other than RECEIVED, such as UNSURE, still
        // counts as unchecked.
        if (sale.value("cancelled").toBool() || localDay(sale.value("createdAt")) != day
            || checks.value(sale.value("id").toString()).toObject().value("status") == QLatin1String("RECEIVED"))
            continue;
        double mobile = 0;
        for (const QJsonValue& p : sale.value("payments").toArray())
            if (p.toObject().value("method").toString().endsWith(QLatin1String("_MONEY")))
                mobile += p.toObject().value("amount").toDouble();
        // Counts sales, not payments: two mobile payments of 1000 and 2000 on one sale add 1 to
        // the count and 3000 to the amount.
        unchecked += mobile > 0 ? 1 : 0;
        uncheckedAmount += mobile;
    }
    double contributions = 0, withdrawals = 0, placed = 0;
    for (const QJsonValue& value : savings(store, shopId)) {
        const QJsonObject m = value.toObject();
        const QDate on = localDay(m.value("recordedAt"));
        // Entries up to and including the day make up the balance, while only those of the day
        // itself go into the two daily totals. With 8000 paid in earlier and 2000 withdrawn on the
        // day, placed is 6000, withdrawals 2000 and contributions 0.
        if (m.value("cancelled").toBool() || on > day)
            continue;
        const bool out = m.value("direction") == QLatin1String("WITHDRAWAL");
        placed += (out ? -1 : 1) * m.value("amount").toDouble();
        if (on == day)
            (out ? withdrawals : contributions) += m.value("amount").toDouble();
    }
    QJsonArray actions;
    if (!stock.lowProducts.isEmpty())
        actions.append(QJsonObject { { "code", "RESTOCK" },
            { "text",
                QStringLiteral("Recommandez %1.")
                    .arg(stock.lowProducts.first().toObject().value("name").toString()) } });
    if (unchecked > 0)
        actions.append(QJsonObject { { "code", "CHECK_MOBILE_MONEY" },
            { "text", QStringLiteral("Pointez les %1 paiement(s) Mobile Money du jour.").arg(unchecked) } });
    // The profit is what the sales figures give less the day's expenses, rounded to a whole
    // amount.
    return { { "shopId", shopId }, { "shopName", shop }, { "date", isoDay(day) }, { "generatedAt", utc(at) },
        { "currency", "XAF" }, { "salesCount", f.salesCount }, { "revenue", f.salesTotal },
        { "profit", std::round(f.profit() - spent) }, { "returnsCount", f.returnsCount },
        { "returnsTotal", f.returnsTotal }, { "cashClosings", closings }, { "openCashSessions", stillOpen },
        { "cancellations", cancellations }, { "priceChangedSalesCount", 0 }, { "discountsGiven", f.discounts },
        { "lowStockCount", stock.low }, { "lowStockNames", lowNames },
        { "overdueCustomersCount", debts.customersOverdue }, { "overdueAmount", debts.overdue },
        { "cashAlertThreshold", threshold }, { "hasCashAlert", cashAlert },
        { "title", QString(QStringLiteral("Bilan du soir — ") + shop) },
        { "body",
            QString(QStringLiteral("%1 ventes pour %2.").arg(f.salesCount).arg(moneyText(f.salesTotal)) + missing) },
        { "dormantCount", int(dormant.size()) }, { "dormantValue", std::round(dormantValue) },
        { "dormantValueIsPartial", false }, { "mobileMoneyUncheckedCount", unchecked },
        { "mobileMoneyUncheckedAmount", uncheckedAmount }, { "savingsContributions", contributions },
        { "savingsWithdrawals", withdrawals }, { "savingsPlaced", placed }, { "actions", actions } };
}

} // namespace

void installDemoEveningSummary(DemoApi& demo)
{
    DemoApi* api = &demo;
    // A reference into the store, so the assignment sets the defaults there; installing again puts
    // them back.
    QJsonObject& settings = demo.store().object("evening-settings");
    settings = QJsonObject { { "enabled", true }, { "sendHour", 21 }, { "cashAlertThreshold", 1000 },
        { "stockAlertThreshold", 5000 }, { "minSendHour", 17 }, { "maxSendHour", 23 } };
    for (const QString& shopId : shopIds()) {
        const QString base = QStringLiteral("/api/shops/") + shopId;
        // The handler keeps its own copy of the shop's id, since the loop variable is gone by the
        // time a request comes. The demo itself is held by pointer and must outlive the server's
        // routes.
        demo.server().on("GET", base + "/evening-summaries/*", [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QString asked = r.path.section(u'/', -1);
            const QDate day = asked == QLatin1String("latest") ? lastDayWithSales(api->store(), shopId)
                                                               : QDate::fromString(asked, Qt::ISODate);
            // Tested before the general check below, because both cases leave the day invalid:
            // "latest" in a shop without past sales is an empty 204, an unreadable date a 404.
            if (asked == QLatin1String("latest") && !day.isValid())
                return FakeResponse::empty(204);
            if (!day.isValid())
                return DemoApi::message(404, QStringLiteral("Introuvable"));
            return FakeResponse::json(
                summaryOfDay(*api, shopId, day, api->store().objectOf(QStringLiteral("evening-settings"))));
        });
        const QString path = base + QStringLiteral("/evening-summary-settings");
        demo.server().on("GET", path, [api](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(api->store().object("evening-settings"));
        });
        demo.server().on("PUT", path, [api](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            QJsonObject& kept = api->store().object("evening-settings");
            const QJsonObject body = r.json().toObject();
            // Merges the body into what is kept: a setting that is not sent keeps its value.
            for (auto it = body.begin(); it != body.end(); ++it)
                kept.insert(it.key(), it.value());
            return FakeResponse::json(kept);
        });
    }
}
