/*
 * Plays the server for a shop's suppliers, purchase orders and supplier invoices.
 * installDemoSupplier fills the store with a starting set of records, then routes each request by
 * the collection named in its path to answerSupplier, answerOrder or answerInvoice. These work
 * directly on the store's arrays through Fournisseurs, whose builders also make the seeded
 * records, so seeded and created ones have the same shape. Records name each other by server
 * identifier, though a client may use its own identifiers in requests. Totals and amounts due are
 * stored in the records, so they must be worked out again whenever lines or payments change.
 */
#include "demo_supplier.h"

#include "../demo_api.h"
#include "demo/demo_story.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <memory>

namespace {

QString maintenantSupplier()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Seeded dates are counted back from now, so a record made with 20 is twenty days old whenever the
// demo starts.
QString ilYA(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
}

// Empty parts are skipped, so the leading slash does not count: in
// /api/shops/{shop}/suppliers/{ref}/deactivate, index 3 is the collection, 4 the reference and 5
// the action. An index past the end gives an empty string, which the handlers read as "no
// reference" or "no action".
QString segmentSupplier(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

// The server's own state of every demo shop's suppliers, orders and invoices.
struct Fournisseurs
{
    // Must be set before any other member is used, since every list and every new number is
    // reached through it.
    DemoApi* demo;
    // The last number drawn by nouvelId. order() and invoice() read it again for the document
    // number, so nothing may draw another number in between.
    int issued = 0;

    // The lists are references into the store: a change made through them is a change to the
    // stored records, and nothing has to be saved afterwards.
    QJsonArray& suppliers(const QString& shop) { return demo->store().list(QStringLiteral("suppliers/") + shop); }
    QJsonArray& orders(const QString& shop) { return demo->store().list(QStringLiteral("supplier-orders/") + shop); }
    QJsonArray& invoices(const QString& shop) { return demo_story::supplierInvoices(demo->store(), shop); }
    // Suppliers, orders and invoices draw from the same counter, so the numbers within one kind
    // can have gaps. If the counter gives 7, an order gets the id "cmd-7" and a document number
    // ending in "-0007".
    QString nouvelId(const QString& prefix)
    {
        issued = demo->store().next("supplier");
        return prefix + QString::number(issued);
    }

    // The index of the record named by its server or client identifier, or -1.
    static int indexOf(const QJsonArray& records, const QString& clientKey, const QString& reference)
    {
        // The first match wins. A missing key reads as an empty string and would equal an empty
        // reference, which is why the creation routes also check that the client identifier is not
        // empty before they treat a match as a repeat.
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
        // A reference that matches no supplier is returned unchanged, so the order or invoice is
        // still recorded with it.
        const int i = indexOf(demo->store().listOf(QStringLiteral("suppliers/") + shop), "clientSupplierId", reference);
        return i < 0 ? reference
                     : demo->store().listOf(QStringLiteral("suppliers/") + shop)[i].toObject().value("id").toString();
    }

    // Both identifiers start out equal, so a seeded supplier is found by either one. An inactive
    // supplier is dated as deactivated two days ago, whatever its age.
    QJsonObject supplier(const QString& shop, const QString& name, const QString& phone, const QString& address,
        int days, bool active = true)
    {
        const QString id = nouvelId("sup-");
        QJsonObject record { { "id", id }, { "clientSupplierId", id }, { "shopId", shop }, { "name", name },
            { "phone", phone }, { "address", address }, { "notes", QJsonValue::Null }, { "createdAt", ilYA(days) },
            { "active", active }, { "deactivatedAt", active ? QJsonValue(QJsonValue::Null) : QJsonValue(ilYA(2)) } };
        suppliers(shop).append(record);
        return record;
    }

    // A line of an order, named as the shop's catalogue names the product.
    QJsonObject line(const QString& shop, const QString& productId, double quantity, QJsonValue unitCost,
        double received = 0, double damaged = 0) const
    {
        // The name is copied into the line when it is built, so the shop's catalogue must already
        // be filled; a product that is not in it shows its identifier instead.
        const QJsonArray& catalogue = demo_story::products(demo->store(), shop);
        const qsizetype p = demo_story::indexOfId(catalogue, productId);
        // A unit cost that is not a number leaves the currency null too, and totaliser then marks
        // the order's total as partial.
        return { { "productId", productId },
            { "productName", p < 0 ? productId : catalogue.at(p).toObject().value("name").toString() },
            { "quantity", quantity }, { "unitCost", unitCost },
            { "unitCostCurrency", unitCost.isDouble() ? QJsonValue("XAF") : QJsonValue(QJsonValue::Null) },
            { "receivedQuantity", received }, { "damagedQuantity", damaged } };
    }

    // Works out the total from the quantities ordered, not those received. Lines without a cost
    // add nothing but mark the total as partial: 48 units at 1250 plus 60 units without a price
    // give 60000, partial. Call it after any change to an order's lines or costs.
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
        // Drawn first, because the document number below uses the number this call leaves in
        // `issued`.
        const QString id = nouvelId("cmd-");
        QJsonObject record { { "id", id }, { "clientOrderId", id },
            { "documentNumber",
                QStringLiteral("BC-%1-%2").arg(QDate::currentDate().year()).arg(issued, 4, 10, QLatin1Char('0')) },
            { "shopId", shop }, { "supplierId", supplierId }, { "lines", lines }, { "note", note },
            { "status", status }, { "createdAt", ilYA(days) }, { "invoicedTotal", QJsonValue::Null },
            { "invoicedTotalCurrency", QJsonValue::Null } };
        totaliser(record);
        // The list receives a copy. A caller that changes the returned order has to write it back
        // over the last entry, as answerOrder does on creation.
        orders(shop).append(record);
        return record;
    }

    // Derives the amounts paid and due and the settled state from the invoice's payments. For an
    // invoice of 184200 with payments of 100000 and 50000, it gives 150000 paid and 34200 due, not
    // settled. Paying more than the amount makes the due negative, which also counts as settled.
    static void regler(QJsonObject& invoice)
    {
        double paid = 0;
        for (const QJsonValue& payment : invoice.value("payments").toArray())
            paid += payment.toObject().value("amount").toDouble();
        const double due = invoice.value("amount").toDouble() - paid;
        invoice.insert("amountPaid", paid);
        invoice.insert("amountDue", due);
        const bool settled = due <= 0;
        // The old flag is read before it is overwritten below, so the settlement date is stamped
        // when the invoice becomes settled and a further payment does not move it.
        if (settled && !invoice.value("settled").toBool())
            invoice.insert("settledAt", maintenantSupplier());
        invoice.insert("settled", settled);
    }

    // The invoice starts unsettled and regler then decides, so one created with payments covering
    // its amount is settled and dated at once. As with order(), the list holds a copy of what is
    // returned.
    QJsonObject invoice(const QString& shop, const QString& supplierId, const QJsonValue& orderId, double amount,
        const QJsonArray& payments, int days, const QJsonValue& dueDate)
    {
        const QString id = nouvelId("fac-");
        QJsonObject record { { "id", id }, { "clientInvoiceId", id },
            { "documentNumber",
                QStringLiteral("FF-%1-%2").arg(QDate::currentDate().year()).arg(issued, 4, 10, QLatin1Char('0')) },
            { "shopId", shop }, { "supplierId", supplierId }, { "orderId", orderId }, { "amount", amount },
            { "currency", "XAF" }, { "settled", false }, { "cancelled", false }, { "dueDate", dueDate },
            { "settledAt", QJsonValue::Null }, { "payments", payments }, { "createdAt", ilYA(days) } };
        regler(record);
        invoices(shop).append(record);
        return record;
    }

    static QJsonObject payment(const QString& method, double amount, int days)
    {
        return { { "method", method }, { "amount", amount }, { "currency", "XAF" }, { "recordedAt", ilYA(days) } };
    }

    // Orders and invoices at the catalogue's purchase prices; one invoice late, one paid in cash.
    void semer()
    {
        const QString akwa = QStringLiteral("shop-demo-1");
        const QString bonapriso = QStringLiteral("shop-demo-2");
        // Builds a product's identifier in the catalogue: p(akwa, 11) gives "shop-demo-1-p11".
        const auto p = [](const QString& shop, int number) {
            return QString(shop + QStringLiteral("-p") + QString::number(number));
        };
        const QString due = QDate::currentDate().addDays(15).toString(Qt::ISODate);
        const QString late = QDate::currentDate().addDays(-5).toString(Qt::ISODate);

        // The server identifiers returned by the builders are kept, because the orders and
        // invoices below refer to their supplier and order by them.
        const QString cami
            = supplier(akwa, "CAMI Distribution", "+237 699 11 22 33", "Rue Joss, Douala", 60).value("id").toString();
        const QString sodeca
            = supplier(akwa, "Sodecoton Huiles", "+237 677 45 67 89", "Zone industrielle, Bonabéri", 45)
                  .value("id")
                  .toString();
        supplier(akwa, "Brasseries du Littoral", "+237 655 00 11 22", "Bassa, Douala", 30);
        supplier(akwa, "Ancien grossiste", "+237 690 98 76 54", "Marché Mboppi", 120, false);

        // 40 × 3900 + 60 × 750 = 201000, the amount of its invoice below, which a single cash
        // payment settles; its past due date therefore leaves nothing owed.
        const QString recue = order(
            akwa, cami, { line(akwa, p(akwa, 1), 40, 3900, 40), line(akwa, p(akwa, 5), 60, 750, 60) }, "RECEIVED", 20)
                                  .value("id")
                                  .toString();
        // Short by 12 units on the first line, with 18 received of 30, while the second line is
        // complete. The total, 30 × 3900 + 24 × 2800 = 184200, is what its invoice bills.
        const QString partielle
            = order(akwa, cami, { line(akwa, p(akwa, 1), 30, 3900, 18, 2), line(akwa, p(akwa, 11), 24, 2800, 24) },
                "PARTIALLY_RECEIVED", 8, "Livraison en deux fois")
                  .value("id")
                  .toString();
        // The line without a price makes this order's total partial, at 48 × 1250 = 60000.
        order(akwa, sodeca, { line(akwa, p(akwa, 3), 48, 1250), line(akwa, p(akwa, 37), 60, QJsonValue::Null) }, "SENT",
            3);
        order(akwa, cami, { line(akwa, p(akwa, 5), 15, 750) }, "DRAFT", 1);

        invoice(akwa, cami, recue, 201000, { payment("CASH", 201000, 18) }, 19, late);
        invoice(akwa, cami, partielle, 184200,
            { payment("MOBILE_MONEY", 100000, 6), payment("BANK_TRANSFER", 50000, 2) }, 7, due);
        // Unpaid and five days past due, with no order attached.
        invoice(akwa, sodeca, QJsonValue::Null, 60000, {}, 12, late);
        // A cancelled order and a cancelled invoice, which an owner may delete.
        order(akwa, sodeca, { line(akwa, p(akwa, 37), 40, 300) }, "CANCELLED", 12, "Rupture chez le fournisseur");
        invoice(akwa, sodeca, QJsonValue::Null, 14000, {}, 12, QJsonValue::Null);
        // invoice() has no parameter for cancellation, so the invoice just appended, the last of
        // the list, is marked afterwards. An element read from a JSON array is a copy, hence the
        // replacement.
        QJsonArray& factures = invoices(akwa);
        QJsonObject annulee = factures.last().toObject();
        annulee.insert("cancelled", true);
        factures.replace(factures.size() - 1, annulee);

        // The second shop has its own suppliers: one with the same name and phone as in the first
        // shop is a separate record with its own identifier.
        const QString frais = supplier(bonapriso, "Fraîcheur du Wouri", "+237 699 33 44 55", "Marché de New-Bell", 40)
                                  .value("id")
                                  .toString();
        supplier(bonapriso, "CAMI Distribution", "+237 699 11 22 33", "Rue Joss, Douala", 35);
        supplier(bonapriso, "Grossiste Mbanga", "+237 670 12 34 56", "Mbanga", 25);
        // 12 × 2800 = 33600 is billed below, of which 10000 is paid and 23600 stays due.
        const QString close = order(bonapriso, frais, { line(bonapriso, p(bonapriso, 11), 12, 2800, 12) }, "CLOSED", 12)
                                  .value("id")
                                  .toString();
        order(bonapriso, frais, { line(bonapriso, p(bonapriso, 3), 24, 1250, 10) }, "PARTIALLY_RECEIVED", 4);
        invoice(bonapriso, frais, close, 33600, { payment("ORANGE_MONEY", 10000, 5) }, 11, due);
    }
};

// The cases without a reference and the search in other shops come first and return; whatever
// remains concerns one existing supplier. An unknown supplier and an unknown action both answer
// 404, with different messages.
FakeResponse answerSupplier(Fournisseurs& data, const QString& shop, const RecordedRequest& r)
{
    // /api/shops/{shop}/suppliers[/{ref}[/deactivate|/reactivate]] or /suppliers/other-shops
    QJsonArray& suppliers = data.suppliers(shop);
    const QString reference = segmentSupplier(r.path, 4);
    const QString action = segmentSupplier(r.path, 5);
    const QJsonObject body = r.json().toObject();
    if (reference.isEmpty() && r.method == "GET") {
        // Deactivated suppliers are left out unless the query asks for them with exactly "true".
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
        // The client's identifier makes creation repeatable: sending the same body twice returns
        // the first record with status 200 instead of adding a second one with 201.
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
    // Tested before the lookup below, which would otherwise take "other-shops" for a supplier's
    // reference and answer 404.
    if (reference == "other-shops" && r.method == "GET") {
        const QString q = r.query.queryItemValue("q", QUrl::FullyDecoded).trimmed().toLower();
        QJsonArray found;
        for (const QString& other : demo_story::shopIds()) {
            if (other == shop)
                continue;
            for (const QJsonValue& value : data.suppliers(other)) {
                const QJsonObject s = value.toObject();
                // The text is looked for in the name, ignoring case, or in the phone as written.
                // An empty search is contained in every name, so it lists all the suppliers of the
                // other shops.
                if (!s.value("name").toString().toLower().contains(q) && !s.value("phone").toString().contains(q))
                    continue;
                found.append(QJsonObject { { "supplierId", s.value("id") }, { "shopId", other },
                    { "shopName", demo_story::shopName(*data.demo, other) }, { "name", s.value("name") },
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
        // Lists grow at the end, so prepending puts the last recorded orders and invoices first.
        for (const QJsonValue& o : data.orders(shop))
            if (o.toObject().value("supplierId").toString() == id)
                orders.prepend(o);
        for (const QJsonValue& f : data.invoices(shop)) {
            const QJsonObject invoice = f.toObject();
            if (invoice.value("supplierId").toString() != id)
                continue;
            invoices.prepend(invoice);
            // Cancelled invoices stay in the list but do not count in the balance: with 60000 due
            // on one invoice and 14000 on a cancelled one, the supplier is owed 60000.
            if (!invoice.value("cancelled").toBool())
                balance += invoice.value("amountDue").toDouble();
        }
        return FakeResponse::json(QJsonObject { { "supplier", s }, { "balance", balance }, { "balanceCurrency", "XAF" },
            { "orders", orders }, { "invoices", invoices } });
    }
    if (r.method == "PUT" && action.isEmpty()) {
        // A full replacement: a key missing from the body reads as undefined, and inserting an
        // undefined value removes the key from the record.
        for (const char* key : { "name", "phone", "address", "notes" })
            s.insert(key, body.value(key));
    } else if (r.method == "POST" && (action == "deactivate" || action == "reactivate")) {
        const bool active = action == "reactivate";
        s.insert("active", active);
        // Reactivating clears the date, so a date is present while the supplier is inactive.
        s.insert("deactivatedAt", active ? QJsonValue(QJsonValue::Null) : QJsonValue(maintenantSupplier()));
    } else {
        return DemoApi::message(404, "Introuvable");
    }
    // `s` is a copy of the stored supplier; without this line the change would be answered but not
    // kept.
    suppliers[i] = s;
    return FakeResponse::json(s);
}

// Takes the product, quantity and cost from the request and leaves the name to the catalogue.
// Received and damaged quantities start at zero, even if the body carries some.
QJsonArray linesFromBody(Fournisseurs& data, const QString& shop, const QJsonArray& sent)
{
    QJsonArray lines;
    for (const QJsonValue& value : sent) {
        const QJsonObject line = value.toObject();
        lines.append(data.line(shop, line.value("productId").toString(), line.value("quantity").toDouble(),
            line.value("unitCost").isDouble() ? line.value("unitCost") : QJsonValue(QJsonValue::Null)));
    }
    return lines;
}

// Creates an order, or finds one and applies a change to it. Changes are made on a copy that is
// written back at the end, so a refusal on the way leaves the stored order as it was.
FakeResponse answerOrder(Fournisseurs& data, const QString& shop, const RecordedRequest& r)
{
    // /api/shops/{shop}/supplier-orders[/{ref}[/send|/receive|/receive-partial|/close|/cancel]]
    QJsonArray& orders = data.orders(shop);
    const QString reference = segmentSupplier(r.path, 4);
    const QString action = segmentSupplier(r.path, 5);
    const QJsonObject body = r.json().toObject();
    if (reference.isEmpty() && r.method == "POST") {
        const QString client = body.value("clientOrderId").toString();
        // The repeat check comes before the validation and before a number is drawn, so a creation
        // sent again costs nothing and returns the stored order in its present state.
        const int existing = Fournisseurs::indexOf(orders, "clientOrderId", client);
        if (!client.isEmpty() && existing >= 0)
            return FakeResponse::json(orders[existing]);
        if (body.value("lines").toArray().isEmpty())
            return DemoApi::message(422, "Une commande doit contenir au moins une ligne.");
        // The client may name the supplier by its own identifier; the order stores the server's,
        // which the supplier's page compares when it gathers its orders.
        QJsonObject created = data.order(shop, data.supplierIdOf(shop, body.value("supplierId").toString()),
            linesFromBody(data, shop, body.value("lines").toArray()), "DRAFT", 0, body.value("note"));
        created.insert("createdAt", maintenantSupplier());
        if (!client.isEmpty())
            created.insert("clientOrderId", client);
        // data.order() has just appended its own copy at the end, so the completed version takes
        // its place there.
        orders[orders.size() - 1] = created;
        return FakeResponse::json(created, 201);
    }
    const int i = Fournisseurs::indexOf(orders, "clientOrderId", reference);
    if (i < 0)
        return DemoApi::message(404, "Commande introuvable.");
    QJsonObject order = orders[i].toObject();
    // Deletion returns at once: after the removal, the index `i` no longer designates this order
    // and must not reach the write at the end.
    if (r.method == "DELETE" && action.isEmpty()) {
        if (order.value("status").toString() != "CANCELLED")
            return DemoApi::message(409, "Seule une commande annulée peut être supprimée.");
        orders.removeAt(i);
        return FakeResponse::empty();
    }
    // Actions whose resulting status is known in advance. A partial reception is handled apart,
    // since its status depends on the quantities counted.
    static const QHash<QString, QString> statuses { { "send", "SENT" }, { "receive", "RECEIVED" },
        { "close", "CLOSED" }, { "cancel", "CANCELLED" } };
    if (r.method == "PUT" && action.isEmpty()) {
        // The lines are built anew, so their received and damaged quantities go back to zero and
        // the total has to be recomputed. The note is kept when the body does not mention it.
        order.insert("lines", linesFromBody(data, shop, body.value("lines").toArray()));
        if (body.contains("note"))
            order.insert("note", body.value("note"));
        Fournisseurs::totaliser(order);
    } else if (r.method == "POST" && statuses.contains(action)) {
        order.insert("status", statuses.value(action));
        // A full reception takes every line as received in the quantity ordered; damaged
        // quantities stay as they were.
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
        // Counts are found by product; if the body names a product twice, the last count is used.
        QHash<QString, QJsonObject> counted;
        for (const QJsonValue& value : body.value("lines").toArray())
            counted.insert(value.toObject().value("productId").toString(), value.toObject());
        QJsonArray lines;
        bool complete = true;
        for (const QJsonValue& value : order.value("lines").toArray()) {
            QJsonObject line = value.toObject();
            const QJsonObject c = counted.value(line.value("productId").toString());
            // A count replaces the earlier one and is not added to it. For 30 ordered and 18
            // already received, sending 30 completes the line, while sending 12 would leave it at
            // 12. Lines that are not in the body keep their quantities.
            if (!c.isEmpty()) {
                line.insert("receivedQuantity", c.value("received"));
                line.insert("damagedQuantity", c.value("damaged"));
            }
            // Every line counts, including those not in this request. The order is received when
            // each has at least its ordered quantity; one short line is enough to keep it partial,
            // and damaged units play no part.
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

// Follows the same pattern as answerOrder: list or create without a reference, otherwise change a
// copy of one invoice and write it back.
FakeResponse answerInvoice(Fournisseurs& data, const QString& shop, const RecordedRequest& r)
{
    // /api/shops/{shop}/supplier-invoices[/{ref}[/cancel|/payments]]
    QJsonArray& invoices = data.invoices(shop);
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
        // A missing amount, or one that is not a number, reads as 0 and is refused here too.
        if (!(body.value("amount").toDouble() > 0))
            return DemoApi::message(422, "Le montant de la facture doit être positif.");
        // An order named by the client's identifier is stored under the server's. A text that
        // matches no order is kept as sent, and anything other than text becomes null below.
        QJsonValue orderId = body.value("orderId");
        if (orderId.isString()) {
            const int o = Fournisseurs::indexOf(data.orders(shop), "clientOrderId", orderId.toString());
            if (o >= 0)
                orderId = data.orders(shop)[o].toObject().value("id");
        }
        // Absent fields are turned into explicit nulls, since an undefined value would leave the
        // key out of the record altogether.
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
        // Payments and amount due are left as they are; the supplier's balance skips the invoice
        // because of this flag.
        invoice.insert("cancelled", true);
    } else if (r.method == "POST" && action == "payments") {
        if (!(body.value("amount").toDouble() > 0))
            return DemoApi::message(422, "Le montant du versement doit être positif.");
        QJsonArray payments = invoice.value("payments").toArray();
        // Recorded as made now, with an age of zero days. The amounts stored in the invoice are
        // stale until regler runs on the new payments.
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

// Call it once the shops' catalogues are in the store, as the seeded lines take their product
// names from there.
void installDemoSupplier(DemoApi& demo)
{
    // Shared by the handlers, each of which holds a copy of the pointer, so the state lives as
    // long as the last of them. The demo itself is held by plain pointer and must outlive the
    // routes.
    auto data = std::make_shared<Fournisseurs>();
    data->demo = &demo;
    data->semer();
    DemoApi* api = &demo;
    for (const QString& shop : demo_story::shopIds()) {
        for (const char* method : { "GET", "POST", "PUT", "DELETE" }) {
            // A single pattern per method covers the suppliers, the orders and the invoices of a
            // shop; the handler tells them apart by the fourth part of the path.
            demo.server().on(QString::fromLatin1(method), QStringLiteral("/api/shops/%1/supplier*").arg(shop),
                [api, data, shop](const RecordedRequest& r) {
                    // Checked before any dispatch, so no record is read or changed for a request
                    // without a valid session.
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
