#include "demo/demo_layaway.h"

#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace {

struct Layaways
{
    QHash<QString, QJsonArray> byShop;
    int issued = 0;
};

QJsonObject paymentLayaway(const QString& id, const QString& method, double amount, const QString& at)
{
    return { { "id", id }, { "method", method }, { "amount", amount }, { "recordedAt", at },
        { "recordedByLabel", "Awa Diallo" } };
}

QJsonObject layaway(const QString& id, const QString& customerId, const QString& name, const QString& productId,
    double quantity, double unitPrice, const QJsonArray& payments, const QString& status, const QString& createdAt)
{
    return { { "id", id }, { "shopId", "shop-demo-1" }, { "customerId", customerId }, { "customerName", name },
        { "customerPhone", QJsonValue::Null },
        { "lines",
            QJsonArray { QJsonObject { { "productId", productId }, { "quantity", quantity }, { "unitPrice", unitPrice },
                { "lineTotal", quantity * unitPrice } } } },
        { "totalAmount", quantity * unitPrice }, { "currency", "XAF" }, { "status", status }, { "payments", payments },
        { "createdAt", createdAt }, { "createdByUserEmail", "awa@zelvora.test" }, { "saleId", QJsonValue::Null },
        { "closedAt", status == "ACTIVE" ? QJsonValue(QJsonValue::Null) : QJsonValue("2026-02-25T11:00:00Z") } };
}

FakeResponse refused(int status, const QString& text)
{
    return DemoApi::message(status, text);
}

} // namespace

void installDemoLayaway(DemoApi& demo)
{
    auto state = std::make_shared<Layaways>();
    state->byShop.insert(QStringLiteral("shop-demo-1"),
        QJsonArray {
            layaway("lay-demo-1", "cust-demo-1", "Rose Ngo Bessala", "shop-demo-1-p2", 1, 21000,
                { paymentLayaway("lpay-1", "CASH", 5000, "2026-02-10T09:30:00Z"),
                    paymentLayaway("lpay-2", "ORANGE_MONEY", 4000, "2026-02-20T16:10:00Z") },
                "ACTIVE", "2026-02-10T09:25:00Z"),
            layaway("lay-demo-2", "cust-demo-4", "Awa Fadimatou", "shop-demo-1-p4", 2, 6800,
                { paymentLayaway("lpay-3", "CASH", 10000, "2026-02-12T10:00:00Z"),
                    paymentLayaway("lpay-4", "MOBILE_MONEY", 3600, "2026-02-26T12:00:00Z") },
                "ACTIVE", "2026-02-12T09:55:00Z"),
            layaway("lay-demo-3", "cust-demo-2", "Paul Etoa", "shop-demo-1-p1", 1, 4500,
                { paymentLayaway("lpay-5", "CASH", 4500, "2026-02-01T08:00:00Z") }, "HANDED_OVER",
                "2026-01-28T15:00:00Z"),
        });
    state->byShop.insert(QStringLiteral("shop-demo-2"), QJsonArray {});

    FakeApiServer& server = demo.server();
    DemoApi* api = &demo;
    for (const QString& shopId : state->byShop.keys()) {
        const QString path = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/layaways");
        server.on("GET", path, [api, state, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refused(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(state->byShop.value(shopId));
        });
        server.on("POST", path, [api, state, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refused(401, QStringLiteral("Session expirée."));
            const QJsonObject body = r.json().toObject();
            const QJsonObject item = body.value("items").toArray().first().toObject();
            if (body.value("customerId").toString().isEmpty() || item.value("quantity").toDouble() <= 0)
                return refused(400, QStringLiteral("Client ou quantité invalide."));
            QJsonObject created
                = layaway(QStringLiteral("lay-n%1").arg(++state->issued), body.value("customerId").toString(),
                    QStringLiteral("Client"), item.value("productId").toString(), item.value("quantity").toDouble(),
                    1500, {}, "ACTIVE", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            created.insert("shopId", shopId);
            state->byShop[shopId].prepend(created);
            return FakeResponse::json(created);
        });
        server.on("POST", path + QStringLiteral("/*"), [api, state, shopId, path](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refused(401, QStringLiteral("Session expirée."));
            // .../layaways/{id}/payments | hand-over | cancel
            const QStringList rest = r.path.mid(path.size() + 1).split(QLatin1Char('/'));
            QJsonArray& list = state->byShop[shopId];
            for (qsizetype i = 0; rest.size() == 2 && i < list.size(); ++i) {
                QJsonObject l = list.at(i).toObject();
                if (l.value("id").toString() != rest[0])
                    continue;
                if (l.value("status").toString() != QLatin1String("ACTIVE"))
                    return refused(409, QStringLiteral("Cette épargne est déjà fermée."));
                const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
                if (rest[1] == QLatin1String("payments")) {
                    const QJsonObject body = r.json().toObject();
                    QJsonArray payments = l.value("payments").toArray();
                    const QString id = body.value("paymentId").toString();
                    bool known = false;
                    for (const QJsonValue& p : std::as_const(payments))
                        known = known || p.toObject().value("id").toString() == id;
                    if (!known)
                        payments.append(
                            paymentLayaway(id, body.value("method").toString(), body.value("amount").toDouble(), now));
                    l.insert("payments", payments);
                } else if (rest[1] == QLatin1String("hand-over")) {
                    l.insert("status", "HANDED_OVER");
                    l.insert("saleId", r.json().toObject().value("clientSaleId"));
                    l.insert("closedAt", now);
                } else if (rest[1] == QLatin1String("cancel")) {
                    l.insert("status", "CANCELLED");
                    l.insert("closedAt", now);
                } else {
                    break;
                }
                list.replace(i, l);
                return FakeResponse::json(l);
            }
            return refused(404, QStringLiteral("Épargne introuvable."));
        });
    }
}
