/*
 * Seeds the stock history of the two demo shops, then registers the fake server routes that read
 * it, change it and move stock between shops. All state sits in the demo's store, where the
 * seeding and the handlers share "serial-units", keyed by shop id, "|" and product id, and where
 * "stock-applied" remembers the device operations already counted. A POST under a shop's products
 * is sorted by the end of its path: stock operations are worked out here as a signed change and
 * recorded as a movement, and other writes go to the handler found at install time. That handler
 * therefore has to be registered before this module is installed.
 */
#include "demo/demo_inventory.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

using namespace demo_story;

namespace {

QJsonObject productItem(const QString& productId)
{
    return { { "productId", productId } };
}

// The events of a shop's stock over the last weeks, besides its sales: deliveries, losses, a gift, a count,
// a transfer, and a product deleted since. Their balances are worked back from the catalogue once the sales
// are in (rebalanceStockMovements).
void seedInventory(DemoApi& demo, const QString& shopId)
{
    DemoStore& store = demo.store();
    const QJsonObject owner = demo.owner();
    // Every date below is an offset from 20 days ago: addDays(2) falls 18 days back and
    // addDays(12) 8 days back, so the whole story stays in the past whenever the demo runs.
    const QDateTime start = QDateTime::currentDateTime().addDays(-20);
    const auto p = [&](int n) { return productItem(shopId + QStringLiteral("-p") + QString::number(n)); };
    const auto noter = [&](const QJsonObject& item, const char* type, double change, const QDateTime& at,
                           const QJsonObject& extra = {}) {
        // Past events: the catalogue's stock is already what they left.
        notePastStockMovement(store, shopId, item, QLatin1String(type), change, at, owner, extra);
    };
    // The change carries its own sign, since the type is only a label: receipts and returns are
    // positive, losses and gifts negative. A new line has to follow this.
    noter(p(1), "SUPPLIER_RECEIPT", 10, start.addDays(2), { { "unitCost", 3900 } });
    noter(p(26), "MANUAL_IN", 24, start.addDays(3), { { "unitCost", 400 }, { "note", "Livraison SABC" } });
    noter(p(11), "CUSTOMER_RETURN", 1, start.addDays(6), { { "note", "Boîte cabossée échangée" } });
    noter(p(26), "MANUAL_OUT", -6, start.addDays(7), { { "note", "Offert aux livreurs" } });
    noter(p(3), "LOSS", -1, start.addDays(8), { { "lossReason", "CASSE" }, { "note", "Carton tombé" } });
    noter(p(11), "LOSS", -2, start.addDays(9), { { "lossReason", "AVARIE" } });
    noter(p(26), "ADJUSTMENT", -2, start.addDays(10), { { "note", "Inventaire guidé — Boissons" } });
    const QString other = shopId == shopIds().first() ? shopIds().last() : shopIds().first();
    const bool first = shopId == shopIds().first();
    // Seeding runs once per shop, so the two calls write the two halves of one transfer: -4 in the
    // first shop and 4 in the last, under the same transfer id, each naming the other shop.
    noter(p(1), first ? "TRANSFER_OUT" : "TRANSFER_IN", first ? -4 : 4, start.addDays(11),
        { { "transferId", "transfer-demo-1" }, { "relatedShopId", other } });
    // A product deleted from the catalogue since: no name.
    noter(productItem(shopId + QStringLiteral("-supprime")), "SALE", -1, start.addDays(12));

    // Gas bottles are followed by serial number: four of the six on the shelf are registered.
    const QString gaz = shopId + QStringLiteral("-p48");
    // Serial numbers run from 1001 to 1004 in the first shop and from 1101 to 1104 in the other,
    // so that no number appears in both. The units are recorded one minute apart.
    QJsonArray units;
    for (int i = 1; i <= 4; ++i)
        units.append(QJsonObject { { "id", QString(gaz + QStringLiteral("-u") + QString::number(i)) },
            { "shopId", shopId }, { "productId", gaz },
            { "serialNumber", QStringLiteral("TRX-12K-%1").arg(1000 + i + (first ? 0 : 100)) },
            { "status", "IN_STOCK" }, { "recordedAt", utc(start.addDays(1).addSecs(i * 60)) },
            { "recordedByUserId", "user-demo-owner" } });
    // This key has to be built exactly as in recevoir and in the serial-units route, which look
    // the list up by the same text.
    store.object("serial-units").insert(shopId + QLatin1Char('|') + gaz, units);
}

// Ties the end of a request path to the type of the movement it records.
struct Nature
{
    const char* suffix;
    const char* type;
};

// No suffix here is the ending of another, so the order of the rows is free. A row added without
// its own branch in recevoir is handled as a count read from "countedCompleteUnits".
const Nature kNatures[] = {
    { "/stock/entries", "MANUAL_IN" },
    { "/stock/exits", "MANUAL_OUT" },
    { "/stock/losses", "LOSS" },
    { "/stock/serial-inventory", "ADJUSTMENT" },
    { "/stock/complete-units/adjustments", "ADJUSTMENT" },
    { "/stock/adjustments", "ADJUSTMENT" },
};

// Builds one in-stock unit per serial received, each with a fresh random id and the present time.
// An empty list gives an empty array.
QJsonArray newUnits(const QString& shopId, const QString& productId, const QJsonArray& serials)
{
    QJsonArray units;
    for (const QJsonValue& serial : serials)
        units.append(QJsonObject { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "shopId", shopId },
            { "productId", productId }, { "serialNumber", serial }, { "status", "IN_STOCK" },
            { "recordedAt", utc(QDateTime::currentDateTime()) } });
    return units;
}

// A stock operation of the device, applied once per "clientOperationId" to the catalogue's stock.
FakeResponse recevoir(DemoApi& demo, const QString& shopId, const QString& rest, const RecordedRequest& r)
{
    DemoStore& store = demo.store();
    const QJsonObject body = r.json().toObject();
    // At most one row is handled, since a matching row ends in a return or in the break to the 404
    // below.
    for (const Nature& nature : kNatures) {
        const QString suffix = QLatin1String(nature.suffix);
        if (!rest.endsWith(suffix))
            continue;
        // What stands before the suffix is the product id: "shop-demo-1-p26/stock/entries" leaves
        // "shop-demo-1-p26".
        const QString productId = rest.left(rest.size() - suffix.size());
        const qsizetype p = indexOfId(products(store, shopId), productId);
        // A longer path can end in a known suffix too: "a/b/stock/entries" leaves "a/b", which is
        // refused as no product id.
        if (productId.isEmpty() || productId.contains(QLatin1Char('/')) || p < 0)
            break;
        const QString clientId = body.value("clientOperationId").toString();
        // Held by reference so that the insert at the end reaches the store. A repeated id is
        // answered before the body is checked and records no movement; an operation sent without
        // an id is applied each time.
        QJsonObject& applied = store.object("stock-applied");
        if (!clientId.isEmpty() && applied.contains(clientId))
            return FakeResponse::json(QJsonObject { { "status", "ALREADY_APPLIED" } });
        const QString key = shopId + QLatin1Char('|') + productId;
        // Read before any movement is noted, because counts are turned into a difference from this
        // figure.
        const double before = products(store, shopId).at(p).toObject().value("currentStock").toDouble();
        double change = 0;
        QJsonObject extra;
        if (suffix == QLatin1String("/stock/entries") || suffix == QLatin1String("/stock/exits")
            || suffix == QLatin1String("/stock/losses")) {
            // The device sends a plain positive quantity and the path gives the direction: a loss
            // of 2 becomes a change of -2. A missing or textual quantity is not a double and is
            // refused.
            const QJsonValue quantity = body.value("quantity");
            if (!quantity.isDouble() || quantity.toDouble() <= 0)
                return DemoApi::message(400, QStringLiteral("La quantité doit être positive."));
            change = suffix == QLatin1String("/stock/entries") ? quantity.toDouble() : -quantity.toDouble();
            // The device's "reason" is stored as "lossReason", the name the seeded losses use.
            // When it is absent, inserting an undefined value leaves the key out.
            if (suffix == QLatin1String("/stock/losses"))
                extra.insert("lossReason", body.value("reason"));
            if (body.contains("unitCost"))
                extra.insert("unitCost", body.value("unitCost"));
        } else if (suffix == QLatin1String("/stock/serial-inventory")) {
            const QJsonArray serials = body.value("serialNumbers").toArray();
            // The number of serials listed is the counted stock: with 6 before and 4 serials, the
            // change is -2. The list replaces the former units entirely, so even a bottle still
            // present gets a new id.
            change = double(serials.size()) - before;
            store.object("serial-units").insert(key, newUnits(shopId, productId, serials));
        } else {
            // A count is the stock found, not a change: 4 counted against 6 before gives -2. Zero
            // is accepted because a shelf may be empty.
            const QJsonValue counted = body.value(
                suffix == QLatin1String("/stock/adjustments") ? "countedQuantity" : "countedCompleteUnits");
            if (!counted.isDouble() || counted.toDouble() < 0)
                return DemoApi::message(400, QStringLiteral("Le comptage doit être un nombre positif ou nul."));
            change = counted.toDouble() - before;
        }
        if (body.contains("note"))
            extra.insert("note", body.value("note"));
        // An entry adds its units to those already registered, unlike a serial count. The array
        // read is a copy, so it has to be put back under its key.
        if (suffix == QLatin1String("/stock/entries")) {
            QJsonObject& all = store.object("serial-units");
            QJsonArray units = all.value(key).toArray();
            for (const QJsonValue& unit : newUnits(shopId, productId, body.value("serialNumbers").toArray()))
                units.append(unit);
            all.insert(key, units);
        }
        // The signed change is handed over here; nothing else in this function writes the
        // catalogue's stock.
        const QJsonObject m = noteStockMovement(store, shopId, productItem(productId), QLatin1String(nature.type),
            change, QDateTime::currentDateTime(), demo.userOf(r), extra);
        // Remembered only once the movement is noted, so an operation refused with a 400 can be
        // corrected and sent again under the same id.
        if (!clientId.isEmpty())
            applied.insert(clientId, true);
        return FakeResponse::json(m, 201);
    }
    return DemoApi::message(404, QStringLiteral("Introuvable"));
}

} // namespace

void installDemoInventory(DemoApi& demo)
{
    for (const QString& shopId : shopIds())
        seedInventory(demo, shopId);
    // The handlers keep this pointer, so the DemoApi has to outlive their registration on the
    // server.
    DemoApi* api = &demo;
    const auto refuse = [] { return DemoApi::message(401, QStringLiteral("Session expirée.")); };

    for (const QString& shopId : shopIds()) {
        const QString base = QStringLiteral("/api/shops/") + shopId;
        demo.server().on(
            "GET", base + QStringLiteral("/stock/movements"), [api, shopId, refuse](const RecordedRequest& r) {
                return api->authorised(r) ? FakeResponse::json(stockMovements(api->store(), shopId)) : refuse();
            });
        // The products at or under their minimum, as the home counts them.
        demo.server().on(
            "GET", base + QStringLiteral("/products/low-stock"), [api, shopId, refuse](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return refuse();
                // The low-stock figures serve only for their product ids; the answer holds the
                // full catalogue entries found by those ids.
                const QJsonArray& catalogue = products(api->store(), shopId);
                QJsonArray low;
                for (const QJsonValue& value : stockFigures(api->store(), shopId).lowProducts)
                    low.append(catalogue.at(indexOfId(catalogue, value.toObject().value("productId").toString())));
                return FakeResponse::json(low);
            });
        const QString gaz = shopId + QStringLiteral("-p48");
        demo.server().on("GET", base + QStringLiteral("/products/") + gaz + QStringLiteral("/serial-units"),
            [api, shopId, gaz, refuse](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return refuse();
                QJsonArray inStock;
                for (const QJsonValue& unit :
                    api->store().object("serial-units").value(shopId + QLatin1Char('|') + gaz).toArray()) {
                    if (unit.toObject().value("status") == QLatin1String("IN_STOCK"))
                        inStock.append(unit);
                }
                return FakeResponse::json(inStock);
            });
        const QString productsPath = base + QStringLiteral("/products/");
        // The catalogue's demo serves the other writes under the same prefix: they are passed on to it.
        const FakeApiServer::Handler catalogue = demo.server().handlerFor("POST", productsPath + QStringLiteral("*"));
        // Uses the same method and pattern as the lookup just above, which must stay ahead of it
        // to pick up the earlier handler.
        demo.server().on("POST", productsPath + QStringLiteral("*"),
            [api, shopId, productsPath, refuse, catalogue](const RecordedRequest& r) {
                const QString rest = r.path.mid(productsPath.size());
                const bool stock = std::any_of(std::begin(kNatures), std::end(kNatures),
                    [&](const Nature& nature) { return rest.endsWith(QLatin1String(nature.suffix)); });
                // Without an earlier handler, an unknown path goes on to recevoir, where no suffix
                // matches and a 404 comes back.
                if (!stock && catalogue)
                    return catalogue(r);
                if (!api->authorised(r))
                    return refuse();
                return recevoir(*api, shopId, rest, r);
            });
    }

    // Registered once, outside the shop loop, because the body names both shops.
    demo.server().on("POST",
        QStringLiteral("/api/organizations/%1/stock-transfers").arg(QLatin1String(DemoApi::organizationId)),
        [api, refuse](const RecordedRequest& r) {
            if (!api->authorised(r))
                return refuse();
            const QJsonObject body = r.json().toObject();
            const QString origin = body.value("originShopId").toString();
            const QString destination = body.value("destinationShopId").toString();
            // A missing or textual quantity reads as 0 and is refused by the check for a positive
            // one.
            const double quantity = body.value("quantity").toDouble();
            if (!shopIds().contains(origin) || !shopIds().contains(destination) || origin == destination)
                return DemoApi::message(400, QStringLiteral("Choisissez une autre boutique de l'organisation."));
            if (quantity <= 0)
                return DemoApi::message(400, QStringLiteral("La quantité doit être positive."));
            // The seeded history already holds "transfer-demo-1"; adding 1 keeps new ids clear of
            // it as long as the counter starts at 1.
            const QString transferId = QStringLiteral("transfer-demo-%1").arg(api->store().next("transfer") + 1);
            const QDateTime now = QDateTime::currentDateTime();
            const QJsonObject by = api->userOf(r);
            // Both movements share the transfer id, the note and the time. Only "relatedShopId" is
            // overwritten between the two calls, so that each side names the other: moving 3 notes
            // -3 at the origin and 3 at the destination.
            QJsonObject extra { { "transferId", transferId } };
            if (body.contains("note"))
                extra.insert("note", body.value("note"));
            extra.insert("relatedShopId", destination);
            noteStockMovement(api->store(), origin, productItem(body.value("originProductId").toString()),
                "TRANSFER_OUT", -quantity, now, by, extra);
            extra.insert("relatedShopId", origin);
            noteStockMovement(api->store(), destination, productItem(body.value("destinationProductId").toString()),
                "TRANSFER_IN", quantity, now, by, extra);
            return FakeResponse::json(QJsonObject { { "id", transferId } }, 201);
        });
}
