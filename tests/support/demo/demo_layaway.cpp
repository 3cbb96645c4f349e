/*
 * Fills the demo store with customer layaways and answers the HTTP routes that list, open and
 * change them. The seeded list and the handlers share one JSON array per shop, held in the store
 * and reached by reference, so a change made by a POST shows in the next GET. A request first
 * passes the session check, then its input is checked, and the store is written last, so a refused
 * request leaves the layaways as they were. The two builders at the top give seeded and posted
 * layaways the same JSON shape.
 */
#include "demo/demo_layaway.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// One instalment, in the same shape whether seeded or posted. The text in at is stored as it
// comes, so the caller must pass a finished timestamp.
QJsonObject paymentLayaway(
    const QString& id, const QString& method, double amount, const QString& at, const QString& by)
{
    return { { "id", id }, { "method", method }, { "amount", amount }, { "recordedAt", at },
        { "recordedByLabel", by } };
}

// Counts back from today's date so that the demo data keeps its age whenever it runs:
// daysAgoLayaway(26, 9) is nine o'clock local time 26 days ago, turned into text by
// demo_story::utc.
QString daysAgoLayaway(int days, int hour)
{
    return demo_story::utc(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0)));
}

// Builds a layaway with a single line, whose total is also the layaway's total: 2 at 6800 gives
// 13600 in both places. The shop is fixed to shop-demo-1 and the phone to null, so a caller that
// needs other values must overwrite them afterwards. An empty closedAt becomes JSON null, which
// stands for a layaway that is still open.
QJsonObject layaway(const QString& id, const QString& customerId, const QString& name, const QString& productId,
    double quantity, double unitPrice, const QJsonArray& payments, const QString& status, const QString& createdAt,
    const QString& closedAt = {})
{
    return { { "id", id }, { "shopId", "shop-demo-1" }, { "customerId", customerId }, { "customerName", name },
        { "customerPhone", QJsonValue::Null },
        { "lines",
            QJsonArray { QJsonObject { { "productId", productId }, { "quantity", quantity }, { "unitPrice", unitPrice },
                { "lineTotal", quantity * unitPrice } } } },
        { "totalAmount", quantity * unitPrice }, { "currency", "XAF" }, { "status", status }, { "payments", payments },
        { "createdAt", createdAt }, { "createdByUserEmail", DemoApi::ownerEmail }, { "saleId", QJsonValue::Null },
        { "closedAt", closedAt.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(closedAt) } };
}

FakeResponse refused(int status, const QString& text)
{
    return DemoApi::message(status, text);
}

} // namespace

void installDemoLayaway(DemoApi& demo)
{
    const QString by = demo.ownerName();
    // The paid sums are chosen per case. The first layaway has 5000 + 4000 of 21000 paid, so 12000
    // is left. The second has 10000 + 3600, exactly its 2 x 6800, yet stays ACTIVE and can still
    // be handed over. The third was settled and closed on the same day, 35 days ago.
    demo_story::layaways(demo.store(), "shop-demo-1") = QJsonArray {
        layaway("lay-demo-1", "cust-demo-1", "Rose Ngo Bessala", "shop-demo-1-p2", 1, 21000,
            { paymentLayaway("lpay-1", "CASH", 5000, daysAgoLayaway(26, 9), by),
                paymentLayaway("lpay-2", "ORANGE_MONEY", 4000, daysAgoLayaway(16, 16), by) },
            "ACTIVE", daysAgoLayaway(26, 9)),
        layaway("lay-demo-2", "cust-demo-4", "Fadimatou Bello", "shop-demo-1-p4", 2, 6800,
            { paymentLayaway("lpay-3", "CASH", 10000, daysAgoLayaway(24, 10), by),
                paymentLayaway("lpay-4", "MOBILE_MONEY", 3600, daysAgoLayaway(10, 12), by) },
            "ACTIVE", daysAgoLayaway(24, 9)),
        layaway("lay-demo-3", "cust-demo-2", "Paul Etoa", "shop-demo-1-p1", 1, 4500,
            { paymentLayaway("lpay-5", "CASH", 4500, daysAgoLayaway(35, 8), by) }, "HANDED_OVER",
            daysAgoLayaway(38, 15), daysAgoLayaway(35, 11)),
    };
    demo_story::layaways(demo.store(), "shop-demo-2") = QJsonArray {};

    FakeApiServer& server = demo.server();
    // The handlers run long after this function has returned, so they copy this pointer and the
    // shop id. The DemoApi object itself must outlive them.
    DemoApi* api = &demo;
    for (const QString& shopId : demo_story::shopIds()) {
        const QString path = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/layaways");
        server.on("GET", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refused(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(demo_story::layaways(api->store(), shopId));
        });
        server.on("POST", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refused(401, QStringLiteral("Session expirée."));
            // Each line at the catalogue's price, for a customer of the shop.
            const QJsonObject body = r.json().toObject();
            DemoStore& store = api->store();
            // A customer that is not found gives a negative index, which is tested after the items
            // have been read; both faults get the same answer.
            const qsizetype c
                = demo_story::indexOfId(demo_story::customers(store, shopId), body.value("customerId").toString());
            QJsonArray lines;
            double total = 0;
            for (const QJsonValue& value : body.value("items").toArray()) {
                const QJsonObject item = value.toObject();
                const demo_story::PricedItem priced = demo_story::priceOf(store, shopId, item);
                const double quantity = item.value("quantity").toDouble();
                // A missing quantity reads as 0 and is refused here too. One bad item rejects the
                // whole request, and nothing has been stored yet.
                if (!priced.known || quantity <= 0)
                    return refused(400, QStringLiteral("Client ou quantité invalide."));
                QJsonObject line { { "productId", item.value("productId") }, { "quantity", quantity },
                    { "unitPrice", priced.unitPrice }, { "lineTotal", quantity * priced.unitPrice } };
                // The key is added just for a string, so a null variantId in the request leaves no
                // trace in the line.
                if (item.value("variantId").isString())
                    line.insert("variantId", item.value("variantId"));
                lines.append(line);
                total += quantity * priced.unitPrice;
            }
            if (c < 0 || lines.isEmpty())
                return refused(400, QStringLiteral("Client ou quantité invalide."));
            const QJsonObject customer = demo_story::customers(store, shopId).at(c).toObject();
            // Called with an empty product and zero amounts just to get the common fields; the
            // inserts below replace the shop, phone, lines, total and author. Two items of 2 x
            // 6800 and 1 x 4500 end with a total of 18100.
            QJsonObject created = layaway(QStringLiteral("lay-n%1").arg(store.next("layaway")),
                customer.value("id").toString(), customer.value("name").toString(), QString(), 0, 0, {}, "ACTIVE",
                demo_story::utc(QDateTime::currentDateTime()));
            created.insert("shopId", shopId);
            created.insert("customerPhone", customer.value("phone"));
            created.insert("lines", lines);
            created.insert("totalAmount", total);
            created.insert("createdByUserEmail", api->userOf(r).value("email"));
            demo_story::layaways(store, shopId).prepend(created);
            return FakeResponse::json(created);
        });
        // Takes what follows the base path and splits it: "lay-demo-1/payments" gives the id and
        // the action.
        server.on("POST", path + QStringLiteral("/*"), [api, shopId, path](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refused(401, QStringLiteral("Session expirée."));
            // .../layaways/{id}/payments | hand-over | cancel
            const QStringList rest = r.path.mid(path.size() + 1).split(QLatin1Char('/'));
            QJsonArray& list = demo_story::layaways(api->store(), shopId);
            // A path without exactly two parts never enters the loop and falls through to the 404,
            // which also makes rest[0] and rest[1] valid inside it.
            for (qsizetype i = 0; rest.size() == 2 && i < list.size(); ++i) {
                QJsonObject l = list.at(i).toObject();
                if (l.value("id").toString() != rest[0])
                    continue;
                // A layaway that was handed over or cancelled accepts no further action, so a
                // repeated hand-over gets 409 and keeps its first closing time.
                if (l.value("status").toString() != QLatin1String("ACTIVE"))
                    return refused(409, QStringLiteral("Cette épargne est déjà fermée."));
                const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
                if (rest[1] == QLatin1String("payments")) {
                    const QJsonObject body = r.json().toObject();
                    QJsonArray payments = l.value("payments").toArray();
                    const QString id = body.value("paymentId").toString();
                    // A payment is recorded once per paymentId. When a client sends the same one
                    // again, nothing is appended, but it still gets the layaway back as a success.
                    bool known = false;
                    for (const QJsonValue& p : std::as_const(payments))
                        known = known || p.toObject().value("id").toString() == id;
                    if (!known)
                        payments.append(paymentLayaway(id, body.value("method").toString(),
                            body.value("amount").toDouble(), now, api->nameOf(api->userOf(r).value("id").toString())));
                    l.insert("payments", payments);
                } else if (rest[1] == QLatin1String("hand-over")) {
                    l.insert("status", "HANDED_OVER");
                    l.insert("saleId", r.json().toObject().value("clientSaleId"));
                    l.insert("closedAt", now);
                } else if (rest[1] == QLatin1String("cancel")) {
                    l.insert("status", "CANCELLED");
                    l.insert("closedAt", now);
                } else {
                    // An unknown action leaves the loop before the replace below and ends in the
                    // 404, with the layaway unchanged.
                    break;
                }
                // The object l is a copy of the array element, so without this line the change
                // would reach the answer but not the store.
                list.replace(i, l);
                return FakeResponse::json(l);
            }
            return refused(404, QStringLiteral("Épargne introuvable."));
        });
    }
}
