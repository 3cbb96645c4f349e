#include "demo/demo_evening_summary.h"

#include "demo_api.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject summaryEveningSummary(const QString& date)
{
    const QDateTime at(QDate::fromString(date, Qt::ISODate), QTime(22, 4));
    return { { "shopId", "shop-demo-1" }, { "shopName", "Boutique Akwa" }, { "date", date },
        { "generatedAt", at.toString(Qt::ISODate) }, { "currency", "XAF" }, { "salesCount", 42 }, { "revenue", 186500 },
        { "profit", 38200 }, { "returnsCount", 1 }, { "returnsTotal", 4500 },
        { "cashClosings",
            QJsonArray {
                QJsonObject { { "closedByName", "Brice" }, { "closedAt", at.addSecs(-1500).toString(Qt::ISODate) },
                    { "discrepancy", -1500 }, { "alert", true } },
                QJsonObject { { "closedByName", "Awa" }, { "closedAt", at.addSecs(-3600).toString(Qt::ISODate) },
                    { "discrepancy", 0 }, { "alert", false } } } },
        { "openCashSessions", 0 },
        { "cancellations",
            QJsonArray { QJsonObject { { "documentNumber", "T-2026-0412" }, { "total", 7500 },
                { "cancelledByName", "Brice" }, { "cancelledAt", at.addSecs(-7200).toString(Qt::ISODate) } } } },
        { "priceChangedSalesCount", 2 }, { "discountsGiven", 1500 }, { "lowStockCount", 5 },
        { "lowStockNames", QJsonArray { "Riz parfumé Uncle Sam 5 kg", "Huile Diamaor 5 L" } },
        { "overdueCustomersCount", 2 }, { "overdueAmount", 65000 }, { "cashAlertThreshold", 1000 },
        { "hasCashAlert", true }, { "title", "Bilan du soir — Boutique Akwa" },
        { "body", "42 ventes pour 186 500 FCFA. Il manque 1 500 FCFA dans la caisse de Brice." }, { "dormantCount", 3 },
        { "dormantValue", 100200 }, { "dormantValueIsPartial", true }, { "mobileMoneyUncheckedCount", 3 },
        { "mobileMoneyUncheckedAmount", 21000 }, { "savingsContributions", 5000 }, { "savingsWithdrawals", 0 },
        { "savingsPlaced", 85000 },
        { "actions",
            QJsonArray { QJsonObject { { "code", "RESTOCK" }, { "text", "Recommandez le riz : plus aucun sac." } },
                QJsonObject { { "code", "CHECK_MOBILE_MONEY" },
                    { "text", "Pointez les 3 paiements Mobile Money du jour." } } } } };
}

} // namespace

void installDemoEveningSummary(DemoApi& demo)
{
    DemoApi* api = &demo;
    demo.server().on("GET", "/api/shops/shop-demo-1/evening-summaries/*", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QString day = r.path.section(u'/', -1);
        if (day == QLatin1String("latest"))
            return FakeResponse::json(summaryEveningSummary(QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
        if (QDate::fromString(day, Qt::ISODate).isValid())
            return FakeResponse::json(summaryEveningSummary(day));
        return DemoApi::message(404, QStringLiteral("Introuvable"));
    });
    demo.server().on("GET", "/api/shops/shop-demo-2/evening-summaries/*", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::empty(204);
    });
    auto reglages = std::make_shared<QJsonObject>(
        QJsonObject { { "enabled", true }, { "sendHour", 21 }, { "cashAlertThreshold", 1000 },
            { "stockAlertThreshold", 5000 }, { "minSendHour", 17 }, { "maxSendHour", 23 } });
    for (const QString& shop : { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") }) {
        const QString path = QStringLiteral("/api/shops/") + shop + QStringLiteral("/evening-summary-settings");
        demo.server().on("GET", path, [api, reglages](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(*reglages);
        });
        demo.server().on("PUT", path, [api, reglages](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QJsonObject body = r.json().toObject();
            for (auto it = body.begin(); it != body.end(); ++it)
                reglages->insert(it.key(), it.value());
            return FakeResponse::json(*reglages);
        });
    }
}
