#include "demo_supplier.h"

#include "../demo_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <memory>

namespace {

const QStringList demoShops { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") };

QString maintenantSupplier()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString ilYA(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
}

QString segmentSupplier(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

// The server's own state of every demo shop's suppliers, orders and invoices.
struct Fournisseurs
{
    QHash<QString, QJsonArray> suppliers; // by shop
    QHash<QString, QJsonArray> orders;
    QHash<QString, QJsonArray> invoices;
    QHash<QString, QString> shopNames;
    QHash<QString, QString> productNames;
    int issued = 0;

    QString nouvelId(const QString& prefix) { return prefix + QString::number(++issued); }

    // The index of the record named by its server or client identifier, or -1.
    static int indexOf(const QJsonArray& records, const QString& clientKey, const QString& reference)
    {
        for (int i = 0; i < records.size(); ++i) {
            const QJsonObject record = records[i].toObject();
            if (record.value("id").toString() == reference || record.value(clientKey).toString() == reference)
                return i;
        }
        return -1;
    }

    // A client identifier or a server identifier of a supplier, as the server's identifier.
    QString supplierIdOf(const QString& shop, const QString& reference) const
    {
        const int i = indexOf(suppliers.value(shop), "clientSupplierId", reference);
        return i < 0 ? reference : suppliers.value(shop)[i].toObject().value("id").toString();
    }

    QJsonObject supplier(const QString& shop, const QString& name, const QString& phone, const QString& address,
        int days, bool active = true)
    {
        const QString id = nouvelId("sup-");
        QJsonObject record { { "id", id }, { "clientSupplierId", id }, { "shopId", shop }, { "name", name },
            { "phone", phone }, { "address", address }, { "notes", QJsonValue::Null }, { "createdAt", ilYA(days) },
            { "active", active }, { "deactivatedAt", active ? QJsonValue(QJsonValue::Null) : QJsonValue(ilYA(2)) } };
        suppliers[shop].append(record);
        return record;
    }

    QJsonObject line(
        const QString& productId, double quantity, QJsonValue unitCost, double received = 0, double damaged = 0) const
    {
        return { { "productId", productId }, { "productName", productNames.value(productId, productId) },
            { "quantity", quantity }, { "unitCost", unitCost },
            { "unitCostCurrency", unitCost.isDouble() ? QJsonValue("XAF") : QJsonValue(QJsonValue::Null) },
            { "receivedQuantity", received }, { "damagedQuantity", damaged } };
    }

    static void totaliser(QJsonObject& order)
    {
        double total = 0;
        bool partial = false;
        for (const QJsonValue& value : order.value("lines").toArray()) {
            const QJsonObject line = value.toObject();
            if (line.value("unitCost").isDouble())
                total += line.value("unitCost").toDouble() * line.value("quantity").toDouble();
            else
                partial = true;
        }
        order.insert("orderedTotal", total);
        order.insert("orderedTotalCurrency", "XAF");
        order.insert("orderedTotalIsPartial", partial);
    }

    QJsonObject order(const QString& shop, const QString& supplierId, const QJsonArray& lines, const QString& status,
        int days, const QJsonValue& note = QJsonValue::Null)
    {
        const QString id = nouvelId("cmd-");
        QJsonObject record { { "id", id }, { "clientOrderId", id },
            { "documentNumber", QStringLiteral("BC-2026-%1").arg(issued, 4, 10, QLatin1Char('0')) }, { "shopId", shop },
            { "supplierId", supplierId }, { "lines", lines }, { "note", note }, { "status", status },
            { "createdAt", ilYA(days) }, { "invoicedTotal", QJsonValue::Null },
            { "invoicedTotalCurrency", QJsonValue::Null } };
        totaliser(record);
        orders[shop].append(record);
        return record;
    }

    static void regler(QJsonObject& invoice)
    {
        double paid = 0;
        for (const QJsonValue& payment : invoice.value("payments").toArray())
            paid += payment.toObject().value("amount").toDouble();
        const double due = invoice.value("amount").toDouble() - paid;
        invoice.insert("amountPaid", paid);
        invoice.insert("amountDue", due);
        const bool settled = due <= 0;
        if (settled && !invoice.value("settled").toBool())
            invoice.insert("settledAt", maintenantSupplier());
        invoice.insert("settled", settled);
    }

    QJsonObject invoice(const QString& shop, const QString& supplierId, const QJsonValue& orderId, double amount,
        const QJsonArray& payments, int days, const QJsonValue& dueDate)
    {
        const QString id = nouvelId("fac-");
        QJsonObject record { { "id", id }, { "clientInvoiceId", id },
            { "documentNumber", QStringLiteral("FF-2026-%1").arg(issued, 4, 10, QLatin1Char('0')) }, { "shopId", shop },
            { "supplierId", supplierId }, { "orderId", orderId }, { "amount", amount }, { "currency", "XAF" },
            { "settled", false }, { "cancelled", false }, { "dueDate", dueDate }, { "settledAt", QJsonValue::Null },
            { "payments", payments }, { "createdAt", ilYA(days) } };
        regler(record);
        invoices[shop].append(record);
        return record;
    }

    static QJsonObject payment(const QString& method, double amount, int days)
    {
        return { { "method", method }, { "amount", amount }, { "currency", "XAF" }, { "recordedAt", ilYA(days) } };
    }

    void semer()
    {
        shopNames = { { "shop-demo-1", "Boutique Akwa" }, { "shop-demo-2", "Épicerie Bonapriso" } };
        productNames = { { "prod-riz", "Riz parfumé 5 kg" }, { "prod-huile", "Huile Diamaor 1 L" },
            { "prod-sucre", "Sucre en morceaux" }, { "prod-lait", "Lait Nido 400 g" }, { "prod-savon", "Savon Azur" } };
        const QString due = QDate::currentDate().addDays(15).toString(Qt::ISODate);
        const QString late = QDate::currentDate().addDays(-5).toString(Qt::ISODate);

        const QString cami = supplier("shop-demo-1", "CAMI Distribution", "+237 699 11 22 33", "Rue Joss, Douala", 60)
                                 .value("id")
                                 .toString();
        const QString sodeca
            = supplier("shop-demo-1", "Sodecoton Huiles", "+237 677 45 67 89", "Zone industrielle, Bonabéri", 45)
                  .value("id")
                  .toString();
        supplier("shop-demo-1", "Brasseries du Littoral", "+237 655 00 11 22", "Bassa, Douala", 30);
        supplier("shop-demo-1", "Ancien grossiste", "+237 690 98 76 54", "Marché Mboppi", 120, false);

        order(
            "shop-demo-1", cami, { line("prod-riz", 20, 14500, 20), line("prod-sucre", 10, 9000, 10) }, "RECEIVED", 20);
        const QString partielle
            = order("shop-demo-1", cami, { line("prod-riz", 30, 14500, 18, 2), line("prod-lait", 24, 2100, 24) },
                "PARTIALLY_RECEIVED", 8, "Livraison en deux fois")
                  .value("id")
                  .toString();
        order("shop-demo-1", sodeca, { line("prod-huile", 48, 1150), line("prod-savon", 60, QJsonValue::Null) }, "SENT",
            3);
        order("shop-demo-1", cami, { line("prod-sucre", 15, 9000) }, "DRAFT", 1);

        invoice("shop-demo-1", cami, QJsonValue::Null, 380000, { payment("CASH", 380000, 18) }, 19, late);
        invoice("shop-demo-1", cami, partielle, 311400,
            { payment("MOBILE_MONEY", 100000, 6), payment("BANK_TRANSFER", 50000, 2) }, 7, due);
        invoice("shop-demo-1", sodeca, QJsonValue::Null, 55200, {}, 3, late);
        // A cancelled order and a cancelled invoice, which an owner may delete.
        order("shop-demo-1", sodeca, { line("prod-savon", 40, 350) }, "CANCELLED", 12, "Rupture chez le fournisseur");
        invoice("shop-demo-1", sodeca, QJsonValue::Null, 14000, {}, 12, QJsonValue::Null);
        QJsonArray& factures = invoices["shop-demo-1"];
        QJsonObject annulee = factures.last().toObject();
        annulee.insert("cancelled", true);
        factures.replace(factures.size() - 1, annulee);

        const QString frais
            = supplier("shop-demo-2", "Fraîcheur du Wouri", "+237 699 33 44 55", "Marché de New-Bell", 40)
                  .value("id")
                  .toString();
        supplier("shop-demo-2", "CAMI Distribution", "+237 699 11 22 33", "Rue Joss, Douala", 35);
        supplier("shop-demo-2", "Grossiste Mbanga", "+237 670 12 34 56", "Mbanga", 25);
        const QString recue
            = order("shop-demo-2", frais, { line("prod-lait", 12, 2100, 12) }, "CLOSED", 12).value("id").toString();
        order("shop-demo-2", frais, { line("prod-huile", 24, 1150, 10) }, "PARTIALLY_RECEIVED", 4);
        invoice("shop-demo-2", frais, recue, 25200, { payment("ORANGE_MONEY", 10000, 5) }, 11, due);
    }
};

FakeResponse answerSupplier(Fournisseurs& data, const QString& shop, const RecordedRequest& r)
{
    // /api/shops/{shop}/suppliers[/{ref}[/deactivate|/reactivate]] or /suppliers/other-shops
    QJsonArray& suppliers = data.suppliers[shop];
    const QString reference = segmentSupplier(r.path, 4);
    const QString action = segmentSupplier(r.path, 5);
    const QJsonObject body = r.json().toObject();
    if (reference.isEmpty() && r.method == "GET") {
        const bool all = r.query.queryItemValue("includeInactive") == "true";
        QJsonArray listed;
        for (const QJsonValue& s : std::as_const(suppliers))
            if (all || s.toObject().value("active").toBool())
                listed.append(s);
        return FakeResponse::json(listed);
    }
    if (reference.isEmpty() && r.method == "POST") {
        if (body.value("name").toString().trimmed().isEmpty() || body.value("phone").toString().trimmed().isEmpty())
            return DemoApi::message(422, "Le nom et le téléphone du fournisseur sont obligatoires.");
        const QString client = body.value("clientSupplierId").toString();
        const int existing = Fournisseurs::indexOf(suppliers, "clientSupplierId", client);
        if (!client.isEmpty() && existing >= 0)
            return FakeResponse::json(suppliers[existing], 200); // the same creation sent again
        const QString id = data.nouvelId("sup-");
        QJsonObject created { { "id", id }, { "clientSupplierId", client.isEmpty() ? id : client }, { "shopId", shop },
            { "name", body.value("name") }, { "phone", body.value("phone") }, { "address", body.value("address") },
            { "notes", body.value("notes") }, { "createdAt", maintenantSupplier() }, { "active", true },
            { "deactivatedAt", QJsonValue::Null } };
        suppliers.append(created);
        return FakeResponse::json(created, 201);
    }
    if (reference == "other-shops" && r.method == "GET") {
        const QString q = r.query.queryItemValue("q", QUrl::FullyDecoded).trimmed().toLower();
        QJsonArray found;
        for (auto it = data.suppliers.cbegin(); it != data.suppliers.cend(); ++it) {
            if (it.key() == shop)
                continue;
            for (const QJsonValue& value : it.value()) {
                const QJsonObject s = value.toObject();
                if (!s.value("name").toString().toLower().contains(q) && !s.value("phone").toString().contains(q))
                    continue;
                found.append(QJsonObject { { "supplierId", s.value("id") }, { "shopId", it.key() },
                    { "shopName", data.shopNames.value(it.key()) }, { "name", s.value("name") },
                    { "phone", s.value("phone") }, { "address", s.value("address") } });
            }
        }
        return FakeResponse::json(found);
    }
    const int i = Fournisseurs::indexOf(suppliers, "clientSupplierId", reference);
    if (i < 0)
        return DemoApi::message(404, "Fournisseur introuvable.");
    QJsonObject s = suppliers[i].toObject();
    if (r.method == "GET" && action.isEmpty()) {
        const QString id = s.value("id").toString();
        QJsonArray orders;
        QJsonArray invoices;
        double balance = 0;
        for (const QJsonValue& o : data.orders.value(shop))
            if (o.toObject().value("supplierId").toString() == id)
                orders.prepend(o);
        for (const QJsonValue& f : data.invoices.value(shop)) {
            const QJsonObject invoice = f.toObject();
            if (invoice.value("supplierId").toString() != id)
                continue;
            invoices.prepend(invoice);
            if (!invoice.value("cancelled").toBool())
                balance += invoice.value("amountDue").toDouble();
        }
        return FakeResponse::json(QJsonObject { { "supplier", s }, { "balance", balance }, { "balanceCurrency", "XAF" },
            { "orders", orders }, { "invoices", invoices } });
    }
    if (r.method == "PUT" && action.isEmpty()) {
        for (const char* key : { "name", "phone", "address", "notes" })
            s.insert(key, body.value(key));
    } else if (r.method == "POST" && (action == "deactivate" || action == "reactivate")) {
        const bool active = action == "reactivate";
        s.insert("active", active);
        s.insert("deactivatedAt", active ? QJsonValue(QJsonValue::Null) : QJsonValue(maintenantSupplier()));
    } else {
        return DemoApi::message(404, "Introuvable");
    }
    suppliers[i] = s;
    return FakeResponse::json(s);
}

QJsonArray linesFromBody(Fournisseurs& data, const QJsonArray& sent)
{
    QJsonArray lines;
    for (const QJsonValue& value : sent) {
        const QJsonObject line = value.toObject();
        lines.append(data.line(line.value("productId").toString(), line.value("quantity").toDouble(),
            line.value("unitCost").isDouble() ? line.value("unitCost") : QJsonValue(QJsonValue::Null)));
    }
    return lines;
}

FakeResponse answerOrder(Fournisseurs& data, const QString& shop, const RecordedRequest& r)
{
    // /api/shops/{shop}/supplier-orders[/{ref}[/send|/receive|/receive-partial|/close|/cancel]]
    QJsonArray& orders = data.orders[shop];
    const QString reference = segmentSupplier(r.path, 4);
    const QString action = segmentSupplier(r.path, 5);
    const QJsonObject body = r.json().toObject();
    if (reference.isEmpty() && r.method == "POST") {
        const QString client = body.value("clientOrderId").toString();
        const int existing = Fournisseurs::indexOf(orders, "clientOrderId", client);
        if (!client.isEmpty() && existing >= 0)
            return FakeResponse::json(orders[existing]);
        if (body.value("lines").toArray().isEmpty())
            return DemoApi::message(422, "Une commande doit contenir au moins une ligne.");
        QJsonObject created = data.order(shop, data.supplierIdOf(shop, body.value("supplierId").toString()),
            linesFromBody(data, body.value("lines").toArray()), "DRAFT", 0, body.value("note"));
        created.insert("createdAt", maintenantSupplier());
        if (!client.isEmpty())
            created.insert("clientOrderId", client);
        orders[orders.size() - 1] = created;
        return FakeResponse::json(created, 201);
    }
    const int i = Fournisseurs::indexOf(orders, "clientOrderId", reference);
    if (i < 0)
        return DemoApi::message(404, "Commande introuvable.");
    QJsonObject order = orders[i].toObject();
    if (r.method == "DELETE" && action.isEmpty()) {
        if (order.value("status").toString() != "CANCELLED")
            return DemoApi::message(409, "Seule une commande annulée peut être supprimée.");
        orders.removeAt(i);
        return FakeResponse::empty();
    }
    static const QHash<QString, QString> statuses { { "send", "SENT" }, { "receive", "RECEIVED" },
        { "close", "CLOSED" }, { "cancel", "CANCELLED" } };
    if (r.method == "PUT" && action.isEmpty()) {
        order.insert("lines", linesFromBody(data, body.value("lines").toArray()));
        if (body.contains("note"))
            order.insert("note", body.value("note"));
        Fournisseurs::totaliser(order);
    } else if (r.method == "POST" && statuses.contains(action)) {
        order.insert("status", statuses.value(action));
        if (action == "receive") {
            QJsonArray lines;
            for (const QJsonValue& value : order.value("lines").toArray()) {
                QJsonObject line = value.toObject();
                line.insert("receivedQuantity", line.value("quantity"));
                lines.append(line);
            }
            order.insert("lines", lines);
        }
    } else if (r.method == "POST" && action == "receive-partial") {
        QHash<QString, QJsonObject> counted;
        for (const QJsonValue& value : body.value("lines").toArray())
            counted.insert(value.toObject().value("productId").toString(), value.toObject());
        QJsonArray lines;
        bool complete = true;
        for (const QJsonValue& value : order.value("lines").toArray()) {
            QJsonObject line = value.toObject();
            const QJsonObject c = counted.value(line.value("productId").toString());
            if (!c.isEmpty()) {
                line.insert("receivedQuantity", c.value("received"));
                line.insert("damagedQuantity", c.value("damaged"));
            }
            complete = complete && line.value("receivedQuantity").toDouble() >= line.value("quantity").toDouble();
            lines.append(line);
        }
        order.insert("lines", lines);
        order.insert("status", complete ? "RECEIVED" : "PARTIALLY_RECEIVED");
    } else {
        return DemoApi::message(404, "Introuvable");
    }
    orders[i] = order;
    return FakeResponse::json(order);
}

FakeResponse answerInvoice(Fournisseurs& data, const QString& shop, const RecordedRequest& r)
{
    // /api/shops/{shop}/supplier-invoices[/{ref}[/cancel|/payments]]
    QJsonArray& invoices = data.invoices[shop];
    const QString reference = segmentSupplier(r.path, 4);
    const QString action = segmentSupplier(r.path, 5);
    const QJsonObject body = r.json().toObject();
    if (reference.isEmpty() && r.method == "GET")
        return FakeResponse::json(invoices);
    if (reference.isEmpty() && r.method == "POST") {
        const QString client = body.value("clientInvoiceId").toString();
        const int existing = Fournisseurs::indexOf(invoices, "clientInvoiceId", client);
        if (!client.isEmpty() && existing >= 0)
            return FakeResponse::json(invoices[existing]);
        if (!(body.value("amount").toDouble() > 0))
            return DemoApi::message(422, "Le montant de la facture doit être positif.");
        QJsonValue orderId = body.value("orderId");
        if (orderId.isString()) {
            const int o = Fournisseurs::indexOf(data.orders.value(shop), "clientOrderId", orderId.toString());
            if (o >= 0)
                orderId = data.orders.value(shop)[o].toObject().value("id");
        }
        QJsonObject created = data.invoice(shop, data.supplierIdOf(shop, body.value("supplierId").toString()),
            orderId.isString() ? orderId : QJsonValue(QJsonValue::Null), body.value("amount").toDouble(), {}, 0,
            body.value("dueDate").isString() ? body.value("dueDate") : QJsonValue(QJsonValue::Null));
        created.insert("createdAt", maintenantSupplier());
        if (!client.isEmpty())
            created.insert("clientInvoiceId", client);
        invoices[invoices.size() - 1] = created;
        return FakeResponse::json(created, 201);
    }
    const int i = Fournisseurs::indexOf(invoices, "clientInvoiceId", reference);
    if (i < 0)
        return DemoApi::message(404, "Facture introuvable.");
    QJsonObject invoice = invoices[i].toObject();
    if (r.method == "DELETE" && action.isEmpty()) {
        if (!invoice.value("cancelled").toBool())
            return DemoApi::message(409, "Seule une facture annulée peut être supprimée.");
        invoices.removeAt(i);
        return FakeResponse::empty();
    }
    if (r.method == "POST" && action == "cancel") {
        invoice.insert("cancelled", true);
    } else if (r.method == "POST" && action == "payments") {
        if (!(body.value("amount").toDouble() > 0))
            return DemoApi::message(422, "Le montant du versement doit être positif.");
        QJsonArray payments = invoice.value("payments").toArray();
        payments.append(Fournisseurs::payment(body.value("method").toString(), body.value("amount").toDouble(), 0));
        invoice.insert("payments", payments);
        Fournisseurs::regler(invoice);
    } else {
        return DemoApi::message(404, "Introuvable");
    }
    invoices[i] = invoice;
    return FakeResponse::json(invoice);
}

} // namespace

void installDemoSupplier(DemoApi& demo)
{
    auto data = std::make_shared<Fournisseurs>();
    data->semer();
    DemoApi* api = &demo;
    for (const QString& shop : demoShops) {
        for (const char* method : { "GET", "POST", "PUT", "DELETE" }) {
            demo.server().on(QString::fromLatin1(method), QStringLiteral("/api/shops/%1/supplier*").arg(shop),
                [api, data, shop](const RecordedRequest& r) {
                    if (!api->authorised(r))
                        return DemoApi::message(401, QStringLiteral("Session expirée."));
                    const QString collection = segmentSupplier(r.path, 3);
                    if (collection == QLatin1String("suppliers"))
                        return answerSupplier(*data, shop, r);
                    if (collection == QLatin1String("supplier-orders"))
                        return answerOrder(*data, shop, r);
                    if (collection == QLatin1String("supplier-invoices"))
                        return answerInvoice(*data, shop, r);
                    return DemoApi::message(404, QStringLiteral("Introuvable"));
                });
        }
    }
}
