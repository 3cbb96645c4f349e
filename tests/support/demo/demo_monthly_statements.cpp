#include "demo/demo_monthly_statements.h"

#include "demo_api.h"

#include <QJsonArray>

namespace {

const QString boutique = QStringLiteral("shop-demo-1");

QJsonObject montant(const char* key, double amount)
{
    return { { "key", key }, { "amount", amount } };
}

QJsonObject produitMonthlyStatements(const char* name, double quantity, const char* unit, double amount)
{
    return { { "productName", name }, { "quantity", quantity }, { "unitLabel", unit }, { "amount", amount } };
}

QJsonObject vendeur(const QJsonValue& name, int sales, double revenue, double returned, double margin)
{
    QJsonObject line { { "salesCount", sales }, { "revenue", revenue }, { "returned", returned },
        { "net", revenue - returned }, { "share", revenue / 1'845'500.0 }, { "margin", margin } };
    if (!name.isNull())
        line.insert("sellerName", name);
    return line;
}

QJsonObject resume(
    const char* month, const char* label, const char* closedOn, int sales, double revenue, double profit, double credit)
{
    return { { "month", month }, { "monthLabel", label }, { "closedOn", closedOn }, { "currency", "XAF" },
        { "salesCount", sales }, { "revenue", revenue }, { "profit", profit }, { "creditOutstandingEnd", credit } };
}

} // namespace

QJsonObject bilanMensuelDeDemo()
{
    QJsonArray jours;
    for (int d = 1; d <= 28; ++d) {
        const bool ferme = d % 7 == 0;
        jours.append(QJsonObject { { "day", QStringLiteral("2026-02-%1").arg(d, 2, 10, QLatin1Char('0')) },
            { "salesCount", ferme ? 0 : 14 + d % 5 }, { "revenue", ferme ? 0 : 58'000 + 4'100 * (d % 6) } });
    }
    return QJsonObject {
        { "shopId", boutique },
        { "shopName", "Boutique Akwa" },
        { "month", "2026-02" },
        { "monthLabel", "février 2026" },
        { "generatedAt", "2026-03-02T05:00:00Z" },
        { "closedOn", "2026-02-28" },
        { "reference", "BM-2026-02-AKWA" },
        { "ownerName", "Awa Diallo" },
        { "ownerPhone", "+237690001122" },
        { "ownerEmail", " awa@boutique-akwa.cm " },
        { "currency", "XAF" },
        { "profitIsPartial", true },
        { "productsWithoutPurchasePrice", 3 },
        { "unclosedCashSessions", 1 },
        { "salesCount", 412 },
        { "revenue", 1'845'500 },
        { "averageBasket", 4479.37 },
        { "soldLineCount", 1268 },
        { "servicesRevenue", 36'000 },
        { "goodsRevenue", 1'809'500 },
        { "paymentSplits",
            QJsonArray { montant("CASH", 1'120'000), montant("ORANGE_MONEY", 402'500), montant("MTN_MOMO", 188'000),
                montant("CREDIT", 135'000) } },
        { "costOfGoodsSold", 1'290'000 },
        { "expenses", 268'000 },
        { "stockLosses", 14'500 },
        { "profit", 273'000 },
        { "expensesByCategory",
            QJsonArray { montant("LOYER", 120'000), montant("SALAIRE", 90'000), montant("ELECTRICITE", 31'000),
                montant("TRANSPORT", 18'000), montant("DIVERS", 9'000) } },
        { "creditOutstandingStart", 210'000 },
        { "creditGranted", 135'000 },
        { "creditRepaid", 142'000 },
        { "creditOutstandingEnd", 203'000 },
        { "creditOverdue", 86'500 },
        { "overdueCustomersCount", 5 },
        { "layawayDepositsReceived", 45'000 },
        { "layawayHandedOverCount", 2 },
        { "layawayHandedOverAmount", 38'000 },
        { "layawayCancelledCount", 1 },
        { "layawayRefunded", 5'000 },
        { "layawayOutstandingStart", 60'000 },
        { "layawayOutstandingEnd", 62'000 },
        { "layawayActiveCount", 4 },
        { "creditShareOfSales", 0.073 },
        { "recoveryRate", 0.4116 },
        { "stockValue", 2'450'000 },
        { "productCount", 186 },
        { "lowStockCount", 12 },
        { "outOfStockCount", 4 },
        { "cashClosingsCount", 24 },
        { "cashDiscrepancyTotal", -3'500 },
        { "cashClosingsBeyondThreshold", 1 },
        { "cashAlertThreshold", 2'000 },
        { "returnsCount", 6 },
        { "returnsRefunded", 9'500 },
        { "returnsCredited", 4'000 },
        { "cancellationsCount", 3 },
        { "cancellationsTotal", 12'500 },
        { "discountsGiven", 21'750 },
        { "topByRevenue",
            QJsonArray { produitMonthlyStatements("Riz parfumé 25 kg", 38, "SAC", 646'000),
                produitMonthlyStatements("Huile Diamaor 5 L", 52, "BIDON", 338'000),
                produitMonthlyStatements("Sucre en morceaux", 120, "BOITE", 96'000) } },
        { "topByMargin",
            QJsonArray { produitMonthlyStatements("Huile Diamaor 5 L", 52, "BIDON", 62'400),
                produitMonthlyStatements("Savon Azur", 140, "PIECE", 35'000),
                produitMonthlyStatements("Riz parfumé 25 kg", 38, "SAC", 30'400) } },
        { "dormantProductCount", 9 },
        { "dormantProductNames", QJsonArray { "Bougies parfumées", "Cirage noir", "Piles AAA" } },
        { "quantitiesByUnit",
            QJsonArray { QJsonObject { { "unitLabel", "PIECE" }, { "quantity", 846 } },
                QJsonObject { { "unitLabel", "KG" }, { "quantity", 212.5 } },
                QJsonObject { { "unitLabel", "SAC" }, { "quantity", 38 } } } },
        { "salesBySeller",
            QJsonArray { vendeur("Awa Diallo", 96, 512'000, 6'000, 81'000),
                vendeur(QJsonValue::Null, 40, 160'000, 0, 20'500), vendeur("Jean Kamga", 71, 301'500, 3'500, 50'100),
                vendeur("Brice Etoa", 55, 240'000, 0, 38'000), vendeur("Mireille Ngo", 48, 208'000, 0, 33'000),
                vendeur("Paul Essomba", 35, 150'000, 4'000, 22'000), vendeur("Sandrine Mbida", 30, 128'000, 0, 19'000),
                vendeur("Thierry Fouda", 22, 90'000, 0, 12'900), vendeur("Lucie Abena", 15, 56'000, 0, 8'000) } },
        { "suppliers",
            QJsonObject { { "purchased", 980'000 }, { "paid", 720'000 }, { "outstanding", 415'000 },
                { "overdue", 125'000 }, { "overdueSuppliers", 1 }, { "supplierCount", 2 },
                { "debts",
                    QJsonArray { QJsonObject { { "supplierName", "Sodécoton Distribution" }, { "outstanding", 290'000 },
                                     { "overdue", 125'000 }, { "oldestDueDate", "2026-02-10" }, { "invoiceCount", 2 } },
                        QJsonObject { { "outstanding", 125'000 }, { "overdue", 0 }, { "invoiceCount", 1 } } } } } },
        { "expiringSoon",
            QJsonObject { { "count", 3 }, { "value", 46'500 }, { "valueIsPartial", true },
                { "lines",
                    QJsonArray {
                        QJsonObject { { "productName", "Yaourt Dolait" }, { "expiryDate", "2026-02-27" },
                            { "quantity", 18 }, { "unitLabel", "Pot" }, { "value", 9'000 }, { "daysLeft", -1 } },
                        QJsonObject { { "productName", "Lait Guigoz" }, { "expiryDate", "2026-03-12" },
                            { "quantity", 6 }, { "unitLabel", "Boîte" }, { "value", 37'500 }, { "daysLeft", 12 } },
                        QJsonObject { { "productName", "Pain de mie" }, { "quantity", 4 }, { "daysLeft", 3 } } } } } },
        { "customersToChase",
            QJsonArray { QJsonObject { { "customerName", "Rose Ngo Bessala" }, { "amountDue", 48'000 },
                             { "oldestDueDate", "2026-01-15" }, { "daysLate", 44 }, { "salesCount", 3 } },
                QJsonObject { { "customerName", "Ibrahim Sali" }, { "amountDue", 23'500 }, { "daysLate", 12 },
                    { "salesCount", 1 } },
                QJsonObject { { "amountDue", 15'000 }, { "daysLate", 0 }, { "salesCount", 2 } } } },
        { "title", "Bilan de février 2026" },
        { "body", "Un mois solide." },
        { "lateArrivals",
            QJsonObject {
                { "salesCount", 2 }, { "salesTotal", 8'500 }, { "expensesCount", 1 }, { "expensesTotal", 3'000 } } },
        { "dormantValue", 84'000 },
        { "dormantValueIsPartial", true },
        { "actions",
            QJsonArray { QJsonObject { { "code", "CHASE_CUSTOMERS" },
                             { "text", "Relancez Rose Ngo Bessala : 48 000 FCFA en retard depuis 44 jours." } },
                QJsonObject {
                    { "code", "PAY_SUPPLIERS" }, { "text", "Réglez la facture en retard de Sodécoton Distribution." } },
                QJsonObject { { "code", "" }, { "text", "Fermez la caisse ouverte le 14 février." } } } },
        { "merchandiseExpenses", 45'000 },
        { "merchandisePurchasesPaid", 765'000 },
        { "grossMarginRate", 0.301 },
        { "netMarginRate", 0.148 },
        { "previous",
            QJsonObject { { "month", "2026-01" }, { "monthLabel", "janvier 2026" }, { "salesCount", 371 },
                { "revenue", 1'612'000 }, { "profit", -48'000 }, { "profitIsPartial", false },
                { "stockValue", 2'130'000 }, { "revenueChange", 0.1449 }, { "profitChange", 6.6875 },
                { "salesCountChange", 0.1105 }, { "averageBasketChange", 0.004 } } },
        { "cashIn", 1'612'000 },
        { "cashOut", 1'128'000 },
        { "cashNet", 484'000 },
        { "dailySales", jours },
        { "daysWithoutSales", 4 },
        { "bestDay", QJsonObject { { "day", "2026-02-14" }, { "salesCount", 31 }, { "revenue", 126'500 } } },
        { "weekdayRevenue", QJsonArray { 212'000, 236'500, 248'000, 251'000, 297'500, 392'000, 208'500 } },
        { "bestWeekday", 6 },
        { "recurringExpenses", 151'000 },
        { "recurringShareOfExpenses", 0.5634 },
        { "savingsContributions", 100'000 },
        { "savingsWithdrawals", 25'000 },
        { "savingsPlaced", 475'000 },
        { "savingsByInstitution",
            QJsonArray { montant("Tontine Mama Rose", 60'000), montant("Crédit du Sahel", 40'000) } },
        { "toWatch",
            QJsonObject {
                { "creditAging",
                    QJsonArray { QJsonObject { { "bucket", "CURRENT" }, { "amount", 116'500 }, { "customers", 7 } },
                        QJsonObject { { "bucket", "UP_TO_30" }, { "amount", 38'500 }, { "customers", 2 } },
                        QJsonObject { { "bucket", "OVER_90" }, { "amount", 48'000 }, { "customers", 1 } } } },
                { "mobileMoneyExpected", 590'500 }, { "mobileMoneyUnconfirmed", 12'000 },
                { "mobileMoneyUnconfirmedCount", 2 }, { "mobileMoneyNotReceived", 5'000 },
                { "mobileMoneyNotReceivedCount", 1 }, { "priceChangedCount", 4 }, { "priceBelowCatalogue", 2'500 },
                { "priceAboveCatalogue", 0 } } },
        { "stockValueChange", 0.1502 },
        { "stockValueDelta", 320'000 },
    };
}

QJsonObject bilanMensuelSimpleDeDemo(const QString& month, const QString& label, double revenue, double profit)
{
    return QJsonObject {
        { "shopId", boutique },
        { "shopName", "Boutique Akwa" },
        { "month", month },
        { "monthLabel", label },
        { "generatedAt", QString(month + QStringLiteral("-28T05:00:00Z")) },
        { "closedOn", QString(month + QStringLiteral("-28")) },
        { "currency", "XAF" },
        { "salesCount", 300 },
        { "revenue", revenue },
        { "averageBasket", revenue / 300 },
        { "soldLineCount", 1 },
        { "costOfGoodsSold", revenue * 0.72 },
        { "expenses", revenue * 0.28 - profit },
        { "profit", profit },
        { "creditOutstandingStart", 180'000 },
        { "creditGranted", 120'000 },
        { "creditRepaid", 90'000 },
        { "creditOutstandingEnd", 210'000 },
        { "stockValue", 2'130'000 },
        { "productCount", 180 },
        { "cashClosingsCount", 22 },
    };
}

void installDemoMonthlyStatements(DemoApi& demo)
{
    DemoApi* api = &demo;
    const QJsonArray liste {
        resume("2026-02", "février 2026", "2026-02-28", 412, 1'845'500, 273'000, 203'000),
        resume("2026-01", "janvier 2026", "2026-01-31", 371, 1'612'000, -48'000, 210'000),
        resume("2025-12", "décembre 2025", "2025-12-31", 455, 2'104'000, 351'500, 180'000),
        resume("2025-11", "novembre 2025", "2025-11-30", 338, 1'398'000, 142'000, 165'000),
    };
    demo.server().on(
        "GET", QStringLiteral("/api/shops/shop-demo-1/monthly-statements"), [api, liste](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(liste);
        });
    demo.server().on(
        "GET", QStringLiteral("/api/shops/shop-demo-2/monthly-statements"), [api](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(QJsonArray {});
        });
    demo.server().on(
        "GET", QStringLiteral("/api/shops/shop-demo-1/monthly-statements/*"), [api](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QString mois = r.path.section(u'/', -1);
            if (mois == QLatin1String("2026-02"))
                return FakeResponse::json(bilanMensuelDeDemo());
            if (mois == QLatin1String("2026-01"))
                return FakeResponse::json(
                    bilanMensuelSimpleDeDemo(mois, QStringLiteral("janvier 2026"), 1'612'000, -48'000));
            if (mois == QLatin1String("2025-12"))
                return FakeResponse::json(
                    bilanMensuelSimpleDeDemo(mois, QStringLiteral("décembre 2025"), 2'104'000, 351'500));
            return DemoApi::message(404, QStringLiteral("Aucun bilan pour ce mois."));
        });
}
