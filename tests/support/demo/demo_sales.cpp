#include "demo/demo_sales.h"

#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QUuid>
#include <memory>

namespace {

struct ArticleSales
{
    const char* suffix;
    const char* name;
    const char* category;
    double price;
};

// A few lines of the demo catalogue, to name and price what the history shows.
const ArticleSales kArticlesSales[] = {
    { "-p1", "Riz parfumé Uncle Sam 5 kg", "Alimentation", 4500 },
    { "-p3", "Huile Mayor 1 L", "Alimentation", 1500 },
    { "-p5", "Sucre en morceaux Sosucam 1 kg", "Alimentation", 900 },
    { "-p9", "Sardines Jadida 125 g", "Alimentation", 450 },
    { "-p11", "Lait Nido 400 g", "Produits laitiers", 3200 },
    { "-p24", "Eau minérale Tangui 1,5 L", "Boissons", 500 },
    { "-p26", "Coca-Cola 33 cl", "Boissons", 500 },
    { "-p31", "Castel Beer 65 cl", "Bières", 650 },
};

struct Sales
{
    QHash<QString, QJsonArray> byShop; // newest first
    int nextNumber = 1;
};

const ArticleSales* articleOf(const QString& shopId, const QString& productId)
{
    for (const ArticleSales& a : kArticlesSales)
        if (shopId + QLatin1String(a.suffix) == productId)
            return &a;
    return nullptr;
}

QJsonObject pricedItem(const QString& shopId, const QJsonObject& item)
{
    QJsonObject priced = item;
    const ArticleSales* article = articleOf(shopId, item.value("productId").toString());
    if (!priced.contains("unitPrice"))
        priced.insert("unitPrice", article ? article->price : 1000);
    if (article) {
        priced.insert("productName", QString::fromUtf8(article->name));
        priced.insert("category", QString::fromUtf8(article->category));
    }
    return priced;
}

// The sale the server would record from a counter's body.
QJsonObject saleOf(Sales& sales, const QString& shopId, const QJsonObject& body, const QDateTime& createdAt)
{
    QJsonArray items;
    double subtotal = 0;
    for (const QJsonValue& item : body.value("items").toArray()) {
        const QJsonObject priced = pricedItem(shopId, item.toObject());
        subtotal += priced.value("unitPrice").toDouble() * priced.value("quantity").toDouble();
        items.append(priced);
    }
    const QJsonObject discount = body.value("discount").toObject();
    const QString type = discount.value("type").toString(QStringLiteral("NONE"));
    const double value = discount.value("value").toDouble();
    const double discountAmount = type == QLatin1String("PERCENTAGE") ? subtotal * value / 100
        : type == QLatin1String("FIXED")                              ? std::min(value, subtotal)
                                                                      : 0;
    double credit = 0;
    for (const QJsonValue& payment : body.value("payments").toArray())
        if (payment.toObject().value("method") == QLatin1String("CREDIT"))
            credit += payment.toObject().value("amount").toDouble();
    QJsonObject sale { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "shopId", shopId },
        { "clientSaleId", body.value("clientSaleId") }, { "subtotal", subtotal }, { "discountType", type },
        { "discountValue", value }, { "discountAmount", discountAmount }, { "payments", body.value("payments") },
        { "totalAmount", std::max(subtotal - discountAmount, 0.0) }, { "currency", "XAF" }, { "items", items },
        { "creditAmount", credit }, { "amountDue", credit }, { "settled", credit <= 0 },
        { "documentNumber", QStringLiteral("V-%1").arg(sales.nextNumber++, 5, 10, QLatin1Char('0')) },
        { "cancellable", true }, { "returnable", true }, { "createdAt", createdAt.toUTC().toString(Qt::ISODate) },
        { "receivedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate) },
        { "createdByUserEmail", DemoApi::ownerEmail } };
    for (const char* key : { "customerId", "dueDate", "cashReceived" })
        if (body.contains(QLatin1String(key)))
            sale.insert(QLatin1String(key), body.value(QLatin1String(key)));
    return sale;
}

QJsonArray history(Sales& sales, const QString& shopId)
{
    QJsonArray list;
    const QStringList methods { "CASH", "MOBILE_MONEY", "CASH", "ORANGE_MONEY", "CASH", "CARD" };
    for (int i = 0; i < 12; ++i) {
        const ArticleSales& a = kArticlesSales[i % std::size(kArticlesSales)];
        const ArticleSales& b = kArticlesSales[(i + 3) % std::size(kArticlesSales)];
        const double quantity = 1 + i % 3;
        const double total = a.price * quantity + b.price;
        const QJsonObject body { { "clientSaleId", QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "items",
                QJsonArray { QJsonObject {
                                 { "productId", QString(shopId + QLatin1String(a.suffix)) }, { "quantity", quantity } },
                    QJsonObject { { "productId", QString(shopId + QLatin1String(b.suffix)) }, { "quantity", 1 } } } },
            { "payments",
                QJsonArray { QJsonObject { { "method", methods.at(i % methods.size()) }, { "amount", total } } } } };
        const QDateTime at = QDateTime::currentDateTime().addSecs(-3600LL * (3 + i * 7));
        list.append(saleOf(sales, shopId, body, at));
    }
    return list;
}

} // namespace

void installDemoSales(DemoApi& demo)
{
    auto sales = std::make_shared<Sales>();
    DemoApi* api = &demo;
    for (const QString& shopId : QStringList { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") }) {
        sales->byShop.insert(shopId, history(*sales, shopId));
        const QString base = QStringLiteral("/api/shops/") + shopId;
        demo.server().on("POST", base + "/sales", [api, sales, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QJsonObject body = r.json().toObject();
            if (!body.value("clientSaleId").isString() || body.value("items").toArray().isEmpty())
                return DemoApi::message(400, QStringLiteral("Vente incomplète."));
            QJsonArray& list = sales->byShop[shopId];
            for (const QJsonValue& sale : list)
                if (sale.toObject().value("clientSaleId") == body.value("clientSaleId"))
                    return FakeResponse::json(sale);
            const qint64 waited = body.value("queuedSeconds").toInteger();
            list.prepend(saleOf(*sales, shopId, body, QDateTime::currentDateTime().addSecs(-waited)));
            return FakeResponse::json(list.first(), 201);
        });
        demo.server().on("GET", base + "/sales", [api, sales, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const int page = r.query.queryItemValue("page").toInt();
            const int size = std::max(1, r.query.queryItemValue("size").toInt());
            const QString method = r.query.queryItemValue("paymentMethod");
            QJsonArray kept;
            for (const QJsonValue& sale : sales->byShop.value(shopId)) {
                bool paidWith = method.isEmpty();
                for (const QJsonValue& payment : sale.toObject().value("payments").toArray())
                    paidWith = paidWith || payment.toObject().value("method").toString() == method;
                if (paidWith)
                    kept.append(sale);
            }
            QJsonArray slice;
            for (int i = page * size; i < std::min<int>(kept.size(), (page + 1) * size); ++i)
                slice.append(kept[i]);
            return FakeResponse::json(slice);
        });
        demo.server().on("POST", base + "/sales/*", [api, sales, shopId, base](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QStringList parts = r.path.mid(base.size() + 7).split(QLatin1Char('/'));
            QJsonArray& list = sales->byShop[shopId];
            for (int i = 0; i < list.size(); ++i) {
                QJsonObject sale = list[i].toObject();
                if (parts.size() != 2 || sale.value("id").toString() != parts[0])
                    continue;
                if (parts[1] == QLatin1String("cancel")) {
                    if (sale.value("cancelled").toBool())
                        return DemoApi::message(409, QStringLiteral("Cette vente est déjà annulée."));
                    sale.insert("cancelled", true);
                    sale.insert("cancellable", false);
                    sale.insert("returnable", false);
                    sale.insert("cancelledByUserEmail", DemoApi::ownerEmail);
                } else if (parts[1] == QLatin1String("returns")) {
                    const QJsonObject body = r.json().toObject();
                    double amount = 0;
                    for (const QJsonValue& item : body.value("items").toArray())
                        for (const QJsonValue& sold : sale.value("items").toArray())
                            if (sold.toObject().value("productId") == item.toObject().value("productId"))
                                amount += sold.toObject().value("unitPrice").toDouble()
                                    * item.toObject().value("quantity").toDouble();
                    QJsonArray returns = sale.value("returns").toArray();
                    returns.append(QJsonObject { { "id", body.value("id") }, { "outcome", body.value("outcome") },
                        { "amount", amount }, { "items", body.value("items") },
                        { "recordedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate) } });
                    sale.insert("returns", returns);
                    sale.insert("netTotalAmount", sale.value("totalAmount").toDouble() - amount);
                } else {
                    break;
                }
                list[i] = sale;
                return FakeResponse::json(sale);
            }
            return DemoApi::message(404, QStringLiteral("Vente introuvable."));
        });
        demo.server().on("GET", base + "/sellers", [api](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(QJsonArray { QJsonObject {
                { "id", "user-demo-owner" }, { "email", DemoApi::ownerEmail }, { "name", "Propriétaire" } } });
        });
    }
}
