#include "demo/demo_inventory.h"

#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <memory>

namespace {

const QStringList kShops { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") };

struct Stock
{
    QHash<QString, QJsonArray> movements; // by shop, newest first
    QHash<QString, double> balances; // by shop and product: "shop|product"
    QHash<QString, QJsonArray> serialUnits; // by shop and product
    QSet<QString> seen; // clientOperationId already applied
    int issued = 0;
};

QString utc(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODate);
}

QString nouvelIdInventory(Stock& s, const char* prefix)
{
    return QString::fromLatin1(prefix) + QString::number(++s.issued);
}

// Records one movement and the product's new balance.
QJsonObject noter(Stock& s, const QString& shopId, const QString& productId, const QString& name, const QString& type,
    double change, const QDateTime& at, QJsonObject extra = {})
{
    const QString key = shopId + QLatin1Char('|') + productId;
    const double balance = s.balances.value(key) + change;
    s.balances.insert(key, balance);
    QJsonObject m {
        { "id", nouvelIdInventory(s, "mvt-demo-") },
        { "shopId", shopId },
        { "productId", productId },
        { "type", type },
        { "quantityChange", change },
        { "balanceAfter", balance },
        { "recordedAt", utc(at) },
        { "recordedByUserId", "user-demo-owner" },
        { "recordedByUserEmail", QLatin1String(DemoApi::ownerEmail) },
    };
    // Without a name the device names it from its catalogue.
    if (!name.isEmpty())
        m.insert("productName", name);
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        m.insert(it.key(), it.value());
    s.movements[shopId].prepend(m);
    return m;
}

void seedInventory(Stock& s, const QString& shopId)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-20);
    const auto p = [&](int n) -> QString { return shopId + QStringLiteral("-p") + QString::number(n); };
    const QString riz = QStringLiteral("Riz parfumé Uncle Sam 5 kg");
    const QString huile = QStringLiteral("Huile Mayor 1 L");
    const QString coca = QStringLiteral("Coca-Cola 33 cl");
    const QString lait = QStringLiteral("Lait Nido 400 g");
    noter(s, shopId, p(1), riz, "INITIAL_STOCK", 20, start);
    noter(s, shopId, p(3), huile, "INITIAL_STOCK", 36, start.addSecs(60));
    noter(s, shopId, p(26), coca, "INITIAL_STOCK", 48, start.addSecs(120));
    noter(s, shopId, p(11), lait, "INITIAL_STOCK", 12, start.addSecs(180));
    noter(s, shopId, p(1), riz, "SUPPLIER_RECEIPT", 10, start.addDays(2), { { "unitCost", 3900 } });
    noter(s, shopId, p(26), coca, "MANUAL_IN", 24, start.addDays(3),
        { { "unitCost", 400 }, { "note", "Livraison SABC" } });
    noter(s, shopId, p(1), riz, "SALE", -3, start.addDays(4));
    noter(s, shopId, p(3), huile, "SALE", -2, start.addDays(5));
    noter(s, shopId, p(3), huile, "SALE_CANCELLED", 1, start.addDays(5).addSecs(600));
    noter(s, shopId, p(11), lait, "CUSTOMER_RETURN", 1, start.addDays(6), { { "note", "Boîte cabossée échangée" } });
    noter(s, shopId, p(26), coca, "MANUAL_OUT", -6, start.addDays(7), { { "note", "Offert aux livreurs" } });
    noter(s, shopId, p(3), huile, "LOSS", -1, start.addDays(8), { { "lossReason", "CASSE" } });
    noter(s, shopId, p(11), lait, "LOSS", -2, start.addDays(9), { { "lossReason", "AVARIE" } });
    noter(s, shopId, p(26), coca, "ADJUSTMENT", -2, start.addDays(10), { { "note", "Inventaire guidé — Boissons" } });
    const QString other = shopId == kShops[0] ? kShops[1] : kShops[0];
    noter(s, shopId, p(1), riz, shopId == kShops[0] ? "TRANSFER_OUT" : "TRANSFER_IN", shopId == kShops[0] ? -4 : 4,
        start.addDays(11), { { "transferId", "transfer-demo-1" }, { "relatedShopId", other } });
    // A product deleted from the catalogue since: no name.
    noter(s, shopId, shopId + QStringLiteral("-supprime"), QString(), "SALE", -1, start.addDays(12));

    // Gas bottles are followed by serial number: four of the six on the shelf are registered.
    const QString gaz = p(48);
    QJsonArray units;
    for (int i = 1; i <= 4; ++i)
        units.append(QJsonObject { { "id", QString(gaz + QStringLiteral("-u") + QString::number(i)) },
            { "shopId", shopId }, { "productId", gaz },
            { "serialNumber", QStringLiteral("TRX-12K-%1").arg(1000 + i + (shopId == kShops[0] ? 0 : 100)) },
            { "status", "IN_STOCK" }, { "recordedAt", utc(start.addDays(1).addSecs(i * 60)) },
            { "recordedByUserId", "user-demo-owner" } });
    s.serialUnits.insert(shopId + QLatin1Char('|') + gaz, units);
}

// Two composed products of the catalogue are out of stock.
QJsonArray lowStock(const QString& shopId)
{
    const auto produit = [&](const char* suffix, const char* name, double price, const char* unit, double minimum,
                             const char* category) {
        return QJsonObject { { "id", QString(shopId + QLatin1String(suffix)) }, { "shopId", shopId },
            { "name", QString::fromUtf8(name) }, { "salePrice", price }, { "currency", "XAF" }, { "currentStock", 0 },
            { "minStock", minimum }, { "category", QString::fromUtf8(category) }, { "active", true },
            { "unitOfMeasure", QLatin1String(unit) }, { "composed", true } };
    };
    return QJsonArray { produit("-cigarettes", "Cigarettes Marlboro (paquet)", 1500, "PACKET", 2, "Autres"),
        produit("-bonbons", "Bonbons Tic Tac (boîte de 50)", 1000, "BOITE", 1, "Alimentation") };
}

struct Nature
{
    const char* suffix;
    const char* type;
};

const Nature kNatures[] = {
    { "/stock/entries", "MANUAL_IN" },
    { "/stock/exits", "MANUAL_OUT" },
    { "/stock/losses", "LOSS" },
    { "/stock/serial-inventory", "ADJUSTMENT" },
    { "/stock/complete-units/adjustments", "ADJUSTMENT" },
    { "/stock/adjustments", "ADJUSTMENT" },
};

FakeResponse recevoir(Stock& s, const QString& shopId, const QString& rest, const QJsonObject& body)
{
    for (const Nature& nature : kNatures) {
        const QString suffix = QLatin1String(nature.suffix);
        if (!rest.endsWith(suffix))
            continue;
        const QString productId = rest.left(rest.size() - suffix.size());
        if (productId.isEmpty() || productId.contains(QLatin1Char('/')))
            break;
        const QString clientId = body.value("clientOperationId").toString();
        if (!clientId.isEmpty() && s.seen.contains(clientId))
            return FakeResponse::json(QJsonObject { { "status", "ALREADY_APPLIED" } });
        const QString key = shopId + QLatin1Char('|') + productId;
        const double before = s.balances.value(key);
        double change = 0;
        QJsonObject extra;
        if (suffix == QLatin1String("/stock/entries") || suffix == QLatin1String("/stock/exits")
            || suffix == QLatin1String("/stock/losses")) {
            const QJsonValue quantity = body.value("quantity");
            if (!quantity.isDouble() || quantity.toDouble() <= 0)
                return DemoApi::message(400, QStringLiteral("La quantité doit être positive."));
            change = suffix == QLatin1String("/stock/entries") ? quantity.toDouble() : -quantity.toDouble();
            if (suffix == QLatin1String("/stock/losses"))
                extra.insert("lossReason", body.value("reason"));
            if (body.contains("unitCost"))
                extra.insert("unitCost", body.value("unitCost"));
        } else if (suffix == QLatin1String("/stock/serial-inventory")) {
            const QJsonArray serials = body.value("serialNumbers").toArray();
            change = double(serials.size()) - before;
            QJsonArray units;
            for (const QJsonValue& serial : serials)
                units.append(QJsonObject { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
                    { "shopId", shopId }, { "productId", productId }, { "serialNumber", serial },
                    { "status", "IN_STOCK" }, { "recordedAt", utc(QDateTime::currentDateTimeUtc()) } });
            s.serialUnits.insert(key, units);
        } else {
            const QJsonValue counted = body.value(
                suffix == QLatin1String("/stock/adjustments") ? "countedQuantity" : "countedCompleteUnits");
            if (!counted.isDouble() || counted.toDouble() < 0)
                return DemoApi::message(400, QStringLiteral("Le comptage doit être un nombre positif ou nul."));
            change = counted.toDouble() - before;
        }
        if (body.contains("note"))
            extra.insert("note", body.value("note"));
        if (suffix == QLatin1String("/stock/entries")) {
            QJsonArray& units = s.serialUnits[key];
            for (const QJsonValue& serial : body.value("serialNumbers").toArray())
                units.append(QJsonObject { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
                    { "shopId", shopId }, { "productId", productId }, { "serialNumber", serial },
                    { "status", "IN_STOCK" }, { "recordedAt", utc(QDateTime::currentDateTimeUtc()) } });
        }
        const QJsonObject m = noter(s, shopId, productId, QString(), QLatin1String(nature.type), change,
            QDateTime::currentDateTimeUtc(), extra);
        if (!clientId.isEmpty())
            s.seen.insert(clientId);
        return FakeResponse::json(m, 201);
    }
    return DemoApi::message(404, QStringLiteral("Introuvable"));
}

} // namespace

void installDemoInventory(DemoApi& demo)
{
    auto state = std::make_shared<Stock>();
    for (const QString& shopId : kShops)
        seedInventory(*state, shopId);
    DemoApi* api = &demo;
    const auto refuse = [] { return DemoApi::message(401, QStringLiteral("Session expirée.")); };

    for (const QString& shopId : kShops) {
        const QString base = QStringLiteral("/api/shops/") + shopId;
        demo.server().on(
            "GET", base + QStringLiteral("/stock/movements"), [api, state, shopId, refuse](const RecordedRequest& r) {
                return api->authorised(r) ? FakeResponse::json(state->movements.value(shopId)) : refuse();
            });
        // The catalogue's products at or under their minimum come first, as the catalogue's demo has them.
        const FakeApiServer::Handler produits = demo.server().handlerFor("GET", base + QStringLiteral("/products"));
        demo.server().on("GET", base + QStringLiteral("/products/low-stock"),
            [api, shopId, refuse, produits](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return refuse();
                QJsonArray low;
                if (produits) {
                    for (const QJsonValue& value : QJsonDocument::fromJson(produits(r).body).array()) {
                        const QJsonObject p = value.toObject();
                        if (!p.value("isService").toBool() && !p.contains("variantAxis1Label")
                            && p.value("currentStock").toDouble() <= p.value("minStock").toDouble())
                            low.append(p);
                    }
                }
                for (const QJsonValue& p : lowStock(shopId))
                    low.append(p);
                return FakeResponse::json(low);
            });
        const QString gaz = shopId + QStringLiteral("-p48");
        demo.server().on("GET", base + QStringLiteral("/products/") + gaz + QStringLiteral("/serial-units"),
            [api, state, shopId, gaz, refuse](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return refuse();
                QJsonArray inStock;
                for (const QJsonValue& unit : state->serialUnits.value(shopId + QLatin1Char('|') + gaz)) {
                    if (unit.toObject().value("status") == QLatin1String("IN_STOCK"))
                        inStock.append(unit);
                }
                return FakeResponse::json(inStock);
            });
        const QString products = base + QStringLiteral("/products/");
        // The catalogue's demo serves the other writes under the same prefix: they are passed on to it.
        const FakeApiServer::Handler catalogue = demo.server().handlerFor("POST", products + QStringLiteral("*"));
        demo.server().on("POST", products + QStringLiteral("*"),
            [api, state, shopId, products, refuse, catalogue](const RecordedRequest& r) {
                const QString rest = r.path.mid(products.size());
                const bool stock = std::any_of(std::begin(kNatures), std::end(kNatures),
                    [&](const Nature& nature) { return rest.endsWith(QLatin1String(nature.suffix)); });
                if (!stock && catalogue)
                    return catalogue(r);
                if (!api->authorised(r))
                    return refuse();
                return recevoir(*state, shopId, rest, r.json().toObject());
            });
    }

    demo.server().on("POST",
        QStringLiteral("/api/organizations/%1/stock-transfers").arg(QLatin1String(DemoApi::organizationId)),
        [api, state, refuse](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refuse();
            const QJsonObject body = r.json().toObject();
            const QString origin = body.value("originShopId").toString();
            const QString destination = body.value("destinationShopId").toString();
            const double quantity = body.value("quantity").toDouble();
            if (!kShops.contains(origin) || !kShops.contains(destination) || origin == destination)
                return DemoApi::message(400, QStringLiteral("Choisissez une autre boutique de l'organisation."));
            if (quantity <= 0)
                return DemoApi::message(400, QStringLiteral("La quantité doit être positive."));
            const QString transferId = nouvelIdInventory(*state, "transfer-demo-");
            const QDateTime now = QDateTime::currentDateTimeUtc();
            QJsonObject extra { { "transferId", transferId } };
            if (body.contains("note"))
                extra.insert("note", body.value("note"));
            extra.insert("relatedShopId", destination);
            noter(*state, origin, body.value("originProductId").toString(), QString(), "TRANSFER_OUT", -quantity, now,
                extra);
            extra.insert("relatedShopId", origin);
            noter(*state, destination, body.value("destinationProductId").toString(), QString(), "TRANSFER_IN",
                quantity, now, extra);
            return FakeResponse::json(QJsonObject { { "id", transferId } }, 201);
        });
}
