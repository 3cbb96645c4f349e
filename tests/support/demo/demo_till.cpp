#include "demo/demo_till.h"

#include "demo_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrlQuery>
#include <QUuid>
#include <memory>

namespace {

struct Tills
{
    QHash<QString, QJsonArray> byShop; // newest first
};

QString isoDaysAgo(int days, int hour)
{
    const QDateTime at(QDate::currentDate().addDays(-days), QTime(hour, 0));
    return at.toUTC().toString(Qt::ISODate);
}

// The report the server works out: the demo's fixed takings of the day.
QJsonObject withReport(QJsonObject s)
{
    const double sales = 48500, credit = 6000, refunds = 2500, expenses = 3000;
    const double expected = s.value("openingFloat").toDouble() + sales + credit - refunds - expenses;
    s.insert("salesCount", 14);
    s.insert(
        "revenueByPaymentMethod", QJsonObject { { "CASH", sales }, { "MOBILE_MONEY", 21000 }, { "CREDIT", 8000 } });
    s.insert("cashSales", sales);
    s.insert("cashCreditRepayments", credit);
    s.insert("cashRefunds", refunds);
    s.insert("cashExpenses", expenses);
    s.insert("expectedCash", expected);
    if (s.contains("countedCash") && !s.value("countedCash").isNull())
        s.insert("discrepancy", s.value("countedCash").toDouble() - expected);
    return s;
}

QJsonObject session(const QString& shopId, int daysAgo, double opening, std::optional<double> counted)
{
    QJsonObject s { { "clientSessionId", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "shopId", shopId },
        { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "openingFloat", opening },
        { "currency", "XAF" }, { "openedAt", isoDaysAgo(daysAgo, 7) }, { "openedByEmail", DemoApi::ownerEmail } };
    if (counted) {
        s.insert("closedAt", isoDaysAgo(daysAgo, 19));
        s.insert("countedCash", *counted);
        s.insert("closedByEmail", DemoApi::ownerEmail);
    }
    return withReport(s);
}

int openIndex(const QJsonArray& sessions)
{
    for (int i = 0; i < sessions.size(); ++i)
        if (sessions[i].toObject().value("closedAt").isNull() || !sessions[i].toObject().contains("closedAt"))
            return i;
    return -1;
}

} // namespace

void installDemoTill(DemoApi& demo)
{
    auto tills = std::make_shared<Tills>();
    QJsonArray first { session("shop-demo-1", 0, 15000, std::nullopt) };
    const double counts[] = { 59000, 58500, 59000, 59000, 61000, 59000 };
    for (int day = 1; day <= 6; ++day)
        first.append(session("shop-demo-1", day, 10000, counts[day - 1]));
    tills->byShop.insert("shop-demo-1", first);
    tills->byShop.insert("shop-demo-2", QJsonArray {});
    DemoApi* api = &demo;

    const QStringList shops { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") };
    for (const QString& shopId : shops) {
        const QString base = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/cash-sessions");
        demo.server().on("GET", base, [api, tills, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const int page = r.query.queryItemValue("page").toInt();
            const int size = std::max(1, r.query.queryItemValue("size").toInt());
            const QJsonArray all = tills->byShop.value(shopId);
            QJsonArray slice;
            for (int i = page * size; i < std::min<int>(all.size(), (page + 1) * size); ++i)
                slice.append(all[i]);
            return FakeResponse::json(slice);
        });
        demo.server().on("POST", base, [api, tills, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QJsonObject body = r.json().toObject();
            QJsonArray& sessions = tills->byShop[shopId];
            for (const QJsonValue& s : sessions)
                if (s.toObject().value("clientSessionId") == body.value("clientSessionId"))
                    return FakeResponse::json(s);
            if (openIndex(sessions) >= 0)
                return DemoApi::message(409, QStringLiteral("Une caisse est déjà ouverte pour cette boutique."));
            QJsonObject s { { "clientSessionId", body.value("clientSessionId") }, { "shopId", shopId },
                { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
                { "openingFloat", body.value("openingFloat") }, { "currency", "XAF" },
                { "openedAt", body.value("openedAt") }, { "openedByEmail", DemoApi::ownerEmail } };
            sessions.prepend(withReport(s));
            return FakeResponse::json(sessions[0]);
        });
        demo.server().on("POST", base + "/close", [api, tills, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QJsonObject body = r.json().toObject();
            QJsonArray& sessions = tills->byShop[shopId];
            for (int i = 0; i < sessions.size(); ++i) {
                QJsonObject s = sessions[i].toObject();
                if (s.value("clientSessionId") != body.value("clientSessionId"))
                    continue;
                s.insert("closedAt", body.value("closedAt"));
                s.insert("countedCash", body.value("countedCash"));
                s.insert("closedByEmail", DemoApi::ownerEmail);
                if (body.contains("closingNote"))
                    s.insert("closingNote", body.value("closingNote"));
                sessions[i] = withReport(s);
                return FakeResponse::json(sessions[i]);
            }
            return DemoApi::message(404, QStringLiteral("Caisse introuvable."));
        });
        demo.server().on("GET", base + "/*", [api, tills, shopId, base](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QString rest = r.path.mid(base.size() + 1);
            const QJsonArray& sessions = tills->byShop[shopId];
            if (rest == QLatin1String("current")) {
                const int open = openIndex(sessions);
                if (open < 0)
                    return FakeResponse::empty();
                QJsonObject s = sessions[open].toObject();
                if (r.query.queryItemValue("report") == QLatin1String("false"))
                    for (const char* key : { "salesCount", "revenueByPaymentMethod", "cashSales",
                             "cashCreditRepayments", "cashRefunds", "cashExpenses", "expectedCash", "discrepancy" })
                        s.remove(QLatin1String(key));
                return FakeResponse::json(s);
            }
            for (const QJsonValue& s : sessions)
                if (s.toObject().value("id").toString() == rest)
                    return FakeResponse::json(s);
            return DemoApi::message(404, QStringLiteral("Caisse introuvable."));
        });
    }
}
