#include "demo/demo_advice.h"

#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate);
}

QJsonObject akwa()
{
    const QJsonArray lowStock {
        QJsonObject { { "productId", "shop-demo-1-p1" }, { "productName", "Riz parfumé Uncle Sam 5 kg" },
            { "currentStock", 0 }, { "minStock", 5 } },
        QJsonObject { { "productId", "shop-demo-1-p4" }, { "productName", "Huile Diamaor 5 L" }, { "currentStock", 2 },
            { "minStock", 3 } },
    };
    const QJsonArray soonOut { QJsonObject { { "productId", "shop-demo-1-p5" },
        { "productName", "Sucre en morceaux Sosucam 1 kg" }, { "currentStock", 14 }, { "soldPerDay", 4.5 },
        { "daysOfStockLeft", 3.1 } } };
    const QJsonArray expiring {
        QJsonObject { { "productId", "shop-demo-1-p12" }, { "productName", "Lait concentré Bonnet Rouge 410 g" },
            { "expiryDate", day(-2) } },
        QJsonObject {
            { "productId", "shop-demo-1-p11" }, { "productName", "Lait Nido 400 g" }, { "expiryDate", day(5) } },
    };
    const QJsonArray dormant {
        QJsonObject { { "productId", "shop-demo-1-p6" }, { "productName", "Sucre en poudre 50 kg" },
            { "currentStock", 3 }, { "lastSaleDate", day(-64) }, { "daysIdle", 64 }, { "immobilizedValue", 87000 },
            { "daysSinceLastSale", 64 } },
        QJsonObject { { "productId", "shop-demo-1-p10" }, { "productName", "Tomate concentrée Tomates Bella 70 g" },
            { "currentStock", 120 }, { "lastSaleDate", day(-24) }, { "daysIdle", 24 }, { "immobilizedValue", 13200 } },
        QJsonObject { { "productId", "shop-demo-1-p9" }, { "productName", "Sardines Jadida 125 g" },
            { "currentStock", 40 }, { "daysIdle", 35 } },
    };
    const QJsonArray debts {
        QJsonObject { { "saleId", "vente-demo-credit-1" }, { "customerId", "cust-demo-1" },
            { "customerName", "Rose Ngo Bessala" }, { "customerPhone", "690123456" }, { "amountDue", 25000 },
            { "dueDate", day(-12) } },
        QJsonObject { { "saleId", "vente-demo-credit-2" }, { "customerId", "cust-demo-3" },
            { "customerName", "Quincaillerie Nkolo" }, { "customerPhone", "699887766" }, { "amountDue", 40000 },
            { "dueDate", day(0) } },
    };
    const QJsonArray invoices { QJsonObject { { "invoiceId", "fac-3" }, { "supplierId", "sup-demo-2" },
        { "supplierName", "SODECA" }, { "supplierPhone", "677001122" }, { "amountDue", 55200 },
        { "dueDate", day(-3) } } };
    const QJsonObject trend {
        { "month",
            QJsonObject { { "currentRevenue", 1640000 }, { "previousRevenue", 1460000 }, { "changePercent", 12.345 },
                { "direction", "UP" } } },
        { "week",
            QJsonObject { { "currentRevenue", 312000 }, { "previousRevenue", 330000 }, { "changePercent", -5.45 },
                { "direction", "DOWN" } } },
    };
    return { { "currency", "XAF" }, { "lowStockAlerts", lowStock }, { "soonOutOfStock", soonOut },
        { "expiringSoonAlerts", expiring }, { "dormantProducts", dormant }, { "overdueDebts", debts },
        { "overdueSupplierInvoices", invoices }, { "salesTrend", trend }, { "dormantValue", 100200 },
        { "dormantValueIsPartial", true } };
}

} // namespace

void installDemoAdvice(DemoApi& demo)
{
    DemoApi* api = &demo;
    demo.server().on("GET", "/api/shops/shop-demo-1/advice", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(akwa());
    });
    demo.server().on("GET", "/api/shops/shop-demo-2/advice", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(QJsonObject { { "currency", "XAF" } });
    });
}
