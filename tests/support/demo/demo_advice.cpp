/*
 * Answers the advice request of each demo shop. The route checks the session, then adviceOf reads
 * the stock, batches, sales, debts and invoices from the shared demo store and builds the whole
 * answer again. Nothing is cached, so a change made to the store, such as a product written
 * through the catalogue routes, counts in the next answer. Dates are taken relative to the current
 * day, and comparedWithBefore supplies the two sales trends.
 */
#include "demo/demo_advice.h"

#include "demo/demo_customer.h"
#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

using namespace demo_story;

namespace {

// A span of days up to today against the span just as long that starts at `previousStart`; no comparison
// without sales before.
QJsonObject comparedWithBefore(DemoStore& store, const QString& shopId, const QDate& start, const QDate& previousStart)
{
    const QDate today = QDate::currentDate();
    const double current = salesFigures(store, shopId, start, today).revenue;
    // The earlier span gets the length of the current one. With a start on 1 March and today 10
    // March, daysTo gives 9, so a previousStart of 1 February ends on 10 February.
    const double previous
        = salesFigures(store, shopId, previousStart, previousStart.addDays(start.daysTo(today))).revenue;
    QJsonObject point { { "currentRevenue", current }, { "previousRevenue", previous }, { "direction", "FLAT" } };
    // Leaving here avoids a division by zero: the point then has no changePercent and its
    // direction stays FLAT.
    if (previous <= 0)
        return point;
    const double change = (current - previous) * 100 / previous;
    point.insert("changePercent", std::round(change * 100) / 100);
    // The direction uses the unrounded change, and half a percent either way still counts as FLAT.
    // From 80000 to 100000 the change is 25, so UP; from 100000 to 99600 it is -0.4, so FLAT.
    point.insert("direction", change > 0.5 ? "UP" : change < -0.5 ? "DOWN" : "FLAT");
    return point;
}

QJsonObject adviceOf(DemoApi& demo, const QString& shopId)
{
    DemoStore& store = demo.store();
    const QDate today = QDate::currentDate();
    QJsonArray lowStock;
    for (const QJsonValue& value : stockFigures(store, shopId).lowProducts) {
        const QJsonObject p = value.toObject();
        lowStock.append(QJsonObject { { "productId", p.value("productId") }, { "productName", p.value("name") },
            { "currentStock", p.value("currentStock") }, { "minStock", p.value("minStock") } });
    }
    // What the last two weeks' pace empties within a week.
    const SalesFigures fortnight = salesFigures(store, shopId, today.addDays(-13), today);
    QJsonArray soonOut;
    for (const QJsonValue& value : products(store, shopId)) {
        const QJsonObject p = value.toObject();
        const double stock = p.value("currentStock").toDouble();
        // The window from 13 days ago to today covers 14 days. With 28 sold, the pace is 2 a day:
        // a stock of 10 lasts 5 days and is listed, while a stock of 14 lasts exactly 7 and is
        // not. A product without sales is skipped before its stock is divided by the pace.
        const double perDay = fortnight.products.value(p.value("id").toString()).quantity / 14;
        if (stock <= p.value("minStock").toDouble() || perDay <= 0 || stock / perDay >= 7)
            continue;
        soonOut.append(QJsonObject { { "productId", p.value("id") }, { "productName", p.value("name") },
            { "currentStock", stock }, { "soldPerDay", std::round(perDay * 10) / 10 },
            { "daysOfStockLeft", std::round(stock / perDay * 10) / 10 } });
    }
    QJsonArray expiring;
    for (const QJsonValue& value : batches(store, shopId)) {
        const QJsonObject b = value.toObject();
        const QDate expiry = QDate::fromString(b.value("expiryDate").toString(), Qt::ISODate);
        const qsizetype p = indexOfId(products(store, shopId), b.value("productId").toString());
        // Batches that are empty, undated or dated more than 14 days ahead are left out. The test
        // on p comes before at(p) is used below, for a batch whose product is no longer listed.
        // There is no lower limit, so a batch already past its date is listed while some of it
        // remains.
        if (b.value("quantity").toDouble() <= 0 || !expiry.isValid() || expiry > today.addDays(14) || p < 0)
            continue;
        expiring.append(QJsonObject { { "productId", b.value("productId") },
            { "productName", products(store, shopId).at(p).toObject().value("name") },
            { "expiryDate", isoDay(expiry) } });
    }
    QJsonArray dormant;
    double dormantValue = 0;
    for (const DormantProduct& d : dormantProducts(store, shopId)) {
        // Added up before the limit of ten below, so the total covers the dormant products that
        // the list leaves out.
        dormantValue += d.value;
        if (dormant.size() < 10)
            dormant.append(QJsonObject { { "productId", d.productId }, { "productName", d.name },
                { "currentStock", d.stock }, { "lastSaleDate", isoDay(d.lastSale) }, { "daysIdle", d.daysIdle },
                { "daysSinceLastSale", d.daysIdle }, { "immobilizedValue", d.value } });
    }
    QJsonArray debts;
    for (const QJsonValue& value : demoDueReminders(demo, shopId)) {
        const QJsonObject due = value.toObject();
        if (due.value("overdue").toBool())
            debts.append(QJsonObject { { "saleId", due.value("saleId") }, { "customerId", due.value("customerId") },
                { "customerName", due.value("customerName") }, { "customerPhone", due.value("customerPhone") },
                { "amountDue", due.value("amountDue") }, { "dueDate", due.value("dueDate") } });
    }
    const QJsonArray suppliers = store.list(QStringLiteral("suppliers/") + shopId);
    QJsonArray invoices;
    for (const QJsonValue& value : supplierInvoices(store, shopId)) {
        const QJsonObject f = value.toObject();
        const QDate due = QDate::fromString(f.value("dueDate").toString(), Qt::ISODate);
        // An invoice due today is not late yet; it enters the list tomorrow if something is still
        // owed on it.
        if (f.value("cancelled").toBool() || f.value("amountDue").toDouble() <= 0 || !due.isValid() || due >= today)
            continue;
        const qsizetype s = indexOfId(suppliers, f.value("supplierId").toString());
        // An unknown supplier gives an empty object, so the invoice is still listed, without a
        // name or phone.
        const QJsonObject supplier = s < 0 ? QJsonObject() : suppliers.at(s).toObject();
        invoices.append(QJsonObject { { "invoiceId", f.value("id") }, { "supplierId", f.value("supplierId") },
            { "supplierName", supplier.value("name") }, { "supplierPhone", supplier.value("phone") },
            { "amountDue", f.value("amountDue") }, { "dueDate", isoDay(due) } });
    }
    const QDate month = monthStart(today);
    return { { "currency", "XAF" }, { "lowStockAlerts", lowStock }, { "soonOutOfStock", soonOut },
        { "expiringSoonAlerts", expiring }, { "dormantProducts", dormant }, { "overdueDebts", debts },
        { "overdueSupplierInvoices", invoices },
        { "salesTrend",
            QJsonObject { { "month", comparedWithBefore(store, shopId, month, month.addMonths(-1)) },
                { "week", comparedWithBefore(store, shopId, today.addDays(-6), today.addDays(-13)) } } },
        { "dormantValue", dormantValue }, { "dormantValueIsPartial", false } };
}

} // namespace

void installDemoAdvice(DemoApi& demo)
{
    // The handler keeps this pointer, so the DemoApi must live as long as its server answers
    // requests.
    DemoApi* api = &demo;
    for (const QString& shopId : shopIds())
        demo.server().on("GET", QStringLiteral("/api/shops/") + shopId + QStringLiteral("/advice"),
            [api, shopId](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                return FakeResponse::json(adviceOf(*api, shopId));
            });
}
