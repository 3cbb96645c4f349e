/*
 * Answers the customer requests of the demo shops out of the demo store. installDemoCustomer fills
 * the customers first, then gives one handler, route, to the customer paths of each shop; route
 * picks the action from the parts of the path and the HTTP method. What a customer owes is worked
 * out again from the open credit sales for each answer, so a repayment is written on the sales and
 * the next answer shows it. The receivables and due reminder functions read the same sales and
 * customers, and can also be called without a request.
 */
#include "demo_customer.h"

#include "../demo_api.h"
#include "demo/demo_story.h"
#include "json_fields.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <algorithm>

using namespace demo_story;

namespace {

// Empty parts are dropped, so the leading slash does not count: in
// /api/shops/shop-demo-1/customers/cust-demo-1, index 2 is the shop and index 4 the customer. An
// index past the end gives an empty string, which route takes to mean that the path stops earlier.
QString segment(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

// Builds a customer record from defaults with extra laid on top. Callers count on extra winning
// over a default, as when a seed passes the type ENTREPRISE or a creation passes the whole request
// body.
QJsonObject client(
    const QString& id, const QString& shopId, const QString& name, const QString& phone, const QJsonObject& extra = {})
{
    return avecChamps(
        QJsonObject { { "id", id }, { "shopId", shopId }, { "name", name }, { "phone", phone },
            { "creditLimit", QJsonValue::Null }, { "creditLimitCurrency", QJsonValue::Null },
            { "createdAt", utc(QDateTime::currentDateTime().addDays(-150)) }, { "balanceCurrency", "XAF" },
            { "hasPhoto", false }, { "active", true }, { "type", "PARTICULIER" } },
        extra);
}

// Assigning each array replaces what the shop held before. Dates are set back from the present
// moment, so the customers look equally recent whenever the demo is started.
void seedCustomers(DemoStore& store)
{
    customers(store, "shop-demo-1") = QJsonArray {
        client("cust-demo-1", "shop-demo-1", "Rose Ngo Bessala", "690123456",
            { { "nickname", "Maman Rose" }, { "creditLimit", 50000 }, { "creditLimitCurrency", "XAF" },
                { "addressLandmark", "Marché Sandaga, allée des pagnes" }, { "remindersSent", 1 },
                { "lastRemindedAt", utc(QDateTime::currentDateTime().addDays(-1)) },
                { "lastReminderChannel", "CALL" } }),
        client("cust-demo-2", "shop-demo-1", "Paul Etoa", "677445566"),
        client("cust-demo-3", "shop-demo-1", "Quincaillerie Nkolo", "699887766",
            { { "type", "ENTREPRISE" }, { "taxId", "M012345678901A" } }),
        client("cust-demo-4", "shop-demo-1", "Fadimatou Bello", "655112233",
            { { "secondaryPhone", "677001122" }, { "notes", "Paie toujours le vendredi" } }),
        client("cust-demo-5", "shop-demo-1", "Jean-Pierre Kamdem", "694556677",
            { { "active", false }, { "deactivatedAt", utc(QDateTime::currentDateTime().addDays(-5)) } }),
    };
    // The first customer has the name and phone of cust-demo-1 but an id of its own: a record
    // belongs to one shop, and the search in other shops compares names and phones, not ids.
    customers(store, "shop-demo-2") = QJsonArray {
        client("cust-demo-21", "shop-demo-2", "Rose Ngo Bessala", "690123456", { { "nickname", "Maman Rose" } }),
        client("cust-demo-22", "shop-demo-2", "Hôtel La Falaise", "233421100",
            { { "type", "ENTREPRISE" }, { "taxId", "P098765432109B" } }),
        client("cust-demo-23", "shop-demo-2", "Roger Mbappé", "651998877"),
    };
}

// A customer as the server answers: what they owe and what is past due, from their credit sales.
QJsonObject withBalance(DemoStore& store, const QString& shopId, QJsonObject customer)
{
    // The customer is passed by value, so the two figures go into the copy that is answered and
    // the stored record does not change.
    const QDate today = QDate::currentDate();
    double balance = 0, overdue = 0;
    for (const OpenCredit& credit : openCredits(store, shopId, customer.value("id").toString())) {
        balance += credit.amountDue;
        // A debt due today is not yet overdue, and one without a due date counts in the balance
        // only. With 3000 due yesterday, 2000 due today and 1000 undated, the balance is 6000 and
        // the overdue amount 3000.
        if (credit.dueDate.isValid() && credit.dueDate < today)
            overdue += credit.amountDue;
    }
    customer.insert("balance", balance);
    customer.insert("overdueAmount", overdue);
    return customer;
}

// Keeps the order of the shop's sales list and leaves out cancelled sales. fiche depends on that
// order for the first and last purchase dates.
QJsonArray salesOfCustomer(DemoStore& store, const QString& shopId, const QString& customerId)
{
    QJsonArray theirs;
    for (const QJsonValue& value : sales(store, shopId))
        if (value.toObject().value("customerId").toString() == customerId
            && !value.toObject().value("cancelled").toBool())
            theirs.append(value);
    return theirs;
}

// Gathers the full customer sheet in one pass over the sales, then adds the active layaways and
// the balance. Sales go through servedSale first, so the amounts read here are those of the served
// form.
QJsonObject fiche(DemoApi& demo, const QString& shopId, const QJsonObject& customer)
{
    DemoStore& store = demo.store();
    const QString id = customer.value("id").toString();
    const QJsonArray theirs = salesOfCustomer(store, shopId, id);
    QJsonArray credits, purchases;
    double spent = 0;
    for (const QJsonValue& value : theirs) {
        const QJsonObject sale = servedSale(demo, value.toObject());
        spent += sale.value("totalAmount").toDouble();
        // Only the history is cut, to the first 20 sales. The total spent, the purchase count and
        // the credit history still cover all the sales that were not cancelled.
        if (purchases.size() < 20)
            purchases.append(sale);
        // Any sale that had a part on credit is kept here, settled or not, unlike the balance,
        // which comes from the open credits alone.
        if (sale.value("creditAmount").toDouble() > 0)
            credits.append(QJsonObject { { "saleId", sale.value("id") }, { "creditAmount", sale.value("creditAmount") },
                { "amountDue", sale.value("amountDue") }, { "settled", sale.value("settled") },
                { "dueDate", sale.value("dueDate") }, { "createdAt", sale.value("createdAt") } });
    }
    QJsonArray active;
    for (const QJsonValue& value : layaways(store, shopId))
        if (value.toObject().value("customerId").toString() == id
            && value.toObject().value("status") == QLatin1String("ACTIVE"))
            active.append(value);
    const QJsonObject balanced = withBalance(store, shopId, customer);
    // A customer without purchases gets an average of 0 instead of a division by zero. Three sales
    // adding up to 45000 give 15000.
    QJsonObject summary { { "purchaseCount", int(theirs.size()) }, { "totalSpent", spent }, { "currency", "XAF" },
        { "averageBasket", theirs.isEmpty() ? 0.0 : spent / theirs.size() } };
    if (!theirs.isEmpty()) {
        // The first sale gives the latest purchase and the last one the earliest, so the sales
        // list has to run from newest to oldest.
        summary.insert("lastPurchaseAt", theirs.first().toObject().value("createdAt"));
        summary.insert("firstPurchaseAt", theirs.last().toObject().value("createdAt"));
    }
    return { { "customer", balanced }, { "balance", balanced.value("balance") }, { "balanceCurrency", "XAF" },
        { "creditHistory", credits }, { "purchaseHistory", purchases },
        { "reliabilityScore", balanced.value("overdueAmount").toDouble() > 0 ? 55 : 92 },
        { "purchaseSummary", summary }, { "activeLayaways", active } };
}

// Spreads a repayment over the customer's credit sales, earliest due date first; what is beyond the debts is
// not taken.
QJsonArray rembourser(DemoStore& store, const QString& shopId, const QString& customerId, const QJsonObject& body)
{
    // This is a reference into the store: writing list[i] below is what makes the repayment last.
    QJsonArray& list = sales(store, shopId);
    double amount = body.value("amount").toDouble();
    QJsonArray allocations;
    for (const OpenCredit& credit : openCredits(store, shopId, customerId)) {
        if (amount <= 0)
            break;
        // Takes what this sale still owes or what is left of the payment, whichever is smaller.
        // Paying 15000 against debts of 10000 then 8000 gives parts of 10000 and 5000, and leaves
        // 3000 due on the second sale.
        const double part = std::min(amount, credit.amountDue);
        const qsizetype i = indexOfId(list, credit.saleId);
        QJsonObject sale = list.at(i).toObject();
        QJsonArray repayments = sale.value("creditRepayments").toArray();
        // Each part carries the identifier of the whole operation, since alreadyRepaid finds a
        // repeated request by looking for it on the sales.
        repayments.append(QJsonObject { { "method", body.value("method").toString(QStringLiteral("CASH")) },
            { "amount", part }, { "recordedAt", utc(QDateTime::currentDateTime()) },
            { "clientOperationId", body.value("clientOperationId") } });
        sale.insert("creditRepayments", repayments);
        // The floor at zero keeps rounding in the subtraction from leaving a tiny negative debt.
        sale.insert("amountDue", std::max(0.0, credit.amountDue - part));
        list[i] = sale;
        amount -= part;
        // Amounts are doubles, so a sale counts as settled when less than 0.005 remains rather
        // than exactly zero.
        allocations.append(QJsonObject {
            { "saleId", credit.saleId }, { "amount", part }, { "settled", credit.amountDue - part < 0.005 } });
    }
    return allocations;
}

// The allocations of a repayment already taken, found by its operation identifier.
QJsonArray alreadyRepaid(DemoStore& store, const QString& shopId, const QJsonValue& operation)
{
    QJsonArray allocations;
    // Without this test, a request with no identifier would match earlier repayments recorded
    // without one, because two undefined values compare equal, and a new payment would be taken
    // for a repeat.
    if (!operation.isString())
        return allocations;
    // One operation may have been spread over several sales, so the search goes through all of
    // them. The settled flag tells the state of the sale now, which a later repayment may have
    // changed since the first answer.
    for (const QJsonValue& value : sales(store, shopId))
        for (const QJsonValue& r : value.toObject().value("creditRepayments").toArray())
            if (r.toObject().value("clientOperationId") == operation)
                allocations.append(QJsonObject { { "saleId", value.toObject().value("id") },
                    { "amount", r.toObject().value("amount") }, { "settled", amountDueOf(value.toObject()) < 0.005 } });
    return allocations;
}

// Tests run from the general to the particular: session, the list itself, the reserved words, then
// a customer id with its action. The reserved words must stay ahead of the id lookup, which would
// otherwise search for a customer called "receivables" and answer 404.
FakeResponse route(DemoApi& demo, const RecordedRequest& r)
{
    if (!demo.authorised(r))
        return DemoApi::message(401, QStringLiteral("Session expirée."));
    // /api/shops/{shop}/customers[/{id}[/{action}]]
    DemoStore& store = demo.store();
    const QString shopId = segment(r.path, 2);
    const QString second = segment(r.path, 4);
    const QString third = segment(r.path, 5);
    // A reference to the stored array, so appending to it or assigning an element changes the
    // store directly.
    QJsonArray& clients = customers(store, shopId);
    const QJsonObject body = r.json().toObject();

    if (second.isEmpty() && r.method == "GET") {
        const bool inactive = r.query.queryItemValue("includeInactive") == QLatin1String("true");
        QJsonArray list;
        // A record without an active field counts as active, here and in the other filters of this
        // kind.
        for (const QJsonValue& c : std::as_const(clients))
            if (inactive || c.toObject().value("active").toBool(true))
                list.append(withBalance(store, shopId, c.toObject()));
        return FakeResponse::json(list);
    }
    if (second.isEmpty() && r.method == "POST") {
        if (body.value("name").toString().trimmed().isEmpty())
            return DemoApi::message(400, QStringLiteral("Le nom est obligatoire."));
        // The caller may choose the id. That is what lets a creation sent twice be recognised just
        // below; without an id, each request makes a new customer.
        const QString id = body.value("id").toString().isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                                 : body.value("id").toString();
        const qsizetype known = indexOfId(clients, id);
        // A known id answers with the stored customer and the same 201 as a creation. The body is
        // ignored, so repeating the request neither duplicates nor edits.
        if (known >= 0)
            return FakeResponse::json(withBalance(store, shopId, clients.at(known).toObject()), 201);
        QJsonObject json = client(id, shopId, body.value("name").toString(), body.value("phone").toString(), body);
        // Set after the body has been merged, so the server's time replaces any createdAt that was
        // sent.
        json.insert("createdAt", utc(QDateTime::currentDateTime()));
        clients.append(json);
        return FakeResponse::json(withBalance(store, shopId, json), 201);
    }
    if (second == QLatin1String("receivables"))
        return FakeResponse::json(demoReceivables(demo, shopId));
    if (second == QLatin1String("due-reminders"))
        return FakeResponse::json(demoDueReminders(demo, shopId));
    if (second == QLatin1String("deactivated")) {
        QJsonArray list;
        for (const QJsonValue& c : std::as_const(clients))
            if (!c.toObject().value("active").toBool(true))
                list.append(withBalance(store, shopId, c.toObject()));
        return FakeResponse::json(list);
    }
    if (second == QLatin1String("other-shops")) {
        // The text is lowercased to compare with lowercased names, and is also looked for inside
        // the phone number. When q is absent it is empty, and then every customer of the other
        // shops matches.
        const QString q = r.query.queryItemValue("q").toLower();
        QJsonArray found;
        for (const QString& other : shopIds()) {
            if (other == shopId)
                continue;
            for (const QJsonValue& value : customers(store, other)) {
                const QJsonObject c = value.toObject();
                const QString name = c.value("name").toString().toLower();
                if (!name.contains(q) && !c.value("phone").toString().contains(q))
                    continue;
                // A match carries identity and contact details but no balance, so a shop does not
                // see here what the customer owes elsewhere.
                QJsonObject match { { "customerId", c.value("id") }, { "shopId", other },
                    { "shopName", shopName(demo, other) } };
                // Inserting an undefined value adds nothing, so a field the customer lacks is
                // absent from the match rather than null.
                for (const char* key :
                    { "name", "phone", "nickname", "secondaryPhone", "addressLandmark", "type", "taxId" })
                    match.insert(key, c.value(key));
                found.append(match);
            }
        }
        return FakeResponse::json(found);
    }

    const qsizetype at = indexOfId(clients, second);
    if (at < 0)
        return DemoApi::message(404, QStringLiteral("Client introuvable."));
    // A copy of the stored record: the changes made below are lost unless it is put back into
    // clients.
    QJsonObject c = clients.at(at).toObject();
    if (third.isEmpty() && r.method == "GET")
        return FakeResponse::json(fiche(demo, shopId, c));
    if (third == QLatin1String("credit-repayments")) {
        // Repeats are looked for before anything is checked or taken. A request sent again with
        // the same identifier gets its allocations back and the debts are not reduced twice.
        QJsonArray allocations = alreadyRepaid(store, shopId, body.value("clientOperationId"));
        if (allocations.isEmpty()) {
            if (body.value("amount").toDouble() <= 0)
                return DemoApi::message(400, QStringLiteral("Le montant doit être positif."));
            allocations = rembourser(store, shopId, second, body);
        }
        // The amount paid is the sum of the parts, not the amount asked for: 20000 sent against
        // debts of 18000 answers 18000.
        double paid = 0;
        for (const QJsonValue& a : std::as_const(allocations))
            paid += a.toObject().value("amount").toDouble();
        // The balance is computed after the repayment has been written on the sales, so it already
        // takes it into account.
        return FakeResponse::json(QJsonObject { { "customerId", second }, { "amountPaid", paid },
            { "remainingBalance", withBalance(store, shopId, c).value("balance") }, { "currency", "XAF" },
            { "allocations", allocations } });
    }
    if (third.isEmpty() && r.method == "PUT") {
        // Only the fields present in the body change; the others keep their value. An emptied
        // taxId is stored as null, not as an empty string.
        for (auto it = body.begin(); it != body.end(); ++it)
            c.insert(it.key(),
                it.key() == QLatin1String("taxId") && it.value().toString().isEmpty() ? QJsonValue() : it.value());
    } else if (third == QLatin1String("deactivate") || third == QLatin1String("reactivate")) {
        const bool active = third == QLatin1String("reactivate");
        c.insert("active", active);
        // Reactivating sets the date to null, so an active customer keeps no trace of an earlier
        // deactivation.
        c.insert("deactivatedAt", active ? QJsonValue() : QJsonValue(utc(QDateTime::currentDateTime())));
    } else if (third == QLatin1String("photo")) {
        if (r.method != "POST")
            return DemoApi::message(404, QStringLiteral("Aucune photo."));
        // Only the flag is kept; the content of the uploaded picture is not stored.
        c.insert("hasPhoto", true);
    } else if (third == QLatin1String("reminders")) {
        c.insert("remindersSent", c.value("remindersSent").toInt() + 1);
        c.insert("lastRemindedAt", body.value("occurredAt"));
        c.insert("lastReminderChannel", body.value("channel"));
        // This branch answers without a body and returns early, so it has to store the record
        // itself instead of reaching the common end.
        clients[at] = c;
        return FakeResponse::empty(201);
    } else {
        return DemoApi::message(404, QStringLiteral("Introuvable"));
    }
    // Common end of the edit, deactivation, reactivation and photo branches: store the copy, then
    // answer with fresh balances.
    clients[at] = c;
    return FakeResponse::json(withBalance(store, shopId, c));
}

} // namespace

// Goes through the customers once, adding each one's debt to the totals, to the age buckets and to
// the list of debtors.
QJsonObject demoReceivables(DemoApi& demo, const QString& shopId)
{
    DemoStore& store = demo.store();
    const QDate today = QDate::currentDate();
    double total = 0, overdue = 0, atRisk = 0;
    int owing = 0, late = 0;
    QHash<QString, double> buckets;
    QHash<QString, QSet<QString>> bucketCustomers;
    QJsonArray debtors;
    for (const QJsonValue& value : customers(store, shopId)) {
        const QJsonObject c = withBalance(store, shopId, value.toObject());
        const double balance = c.value("balance").toDouble();
        const double due = c.value("overdueAmount").toDouble();
        // Inactive customers are left out of every total built in this loop, and a balance of
        // 0.005 or less is taken as a rounding remainder.
        if (!c.value("active").toBool(true) || balance <= 0.005)
            continue;
        total += balance;
        overdue += due;
        owing += 1;
        int oldest = 0;
        for (const OpenCredit& credit : openCredits(store, shopId, c.value("id").toString())) {
            // The count is positive once the date has passed: 10 for a debt due ten days ago, -5
            // for one due in five days, 0 without a date. Since oldest starts at 0, debts not yet
            // due never make it negative.
            const qint64 days = credit.dueDate.isValid() ? credit.dueDate.daysTo(today) : 0;
            oldest = std::max<int>(oldest, int(days));
            const QString bucket = agingBucket(days);
            buckets[bucket] += credit.amountDue;
            // A set counts a customer once per bucket however many sales fall into it. Someone
            // with debts of different ages is counted in several buckets, so their counts can add
            // up to more than customersOwing.
            bucketCustomers[bucket].insert(c.value("id").toString());
        }
        if (due > 0)
            late += 1;
        // One debt more than 30 days late puts the customer's whole overdue amount at risk: 5000
        // late by 40 days and 2000 late by 10 add 7000, not 5000.
        if (oldest > 30)
            atRisk += due;
        debtors.append(QJsonObject { { "customerId", c.value("id") }, { "name", c.value("name") },
            { "phone", c.value("phone") }, { "balance", balance }, { "overdue", due },
            { "oldestOverdueDays", due > 0 ? QJsonValue(oldest) : QJsonValue() },
            { "remindersSent", c.value("remindersSent").toInt() },
            { "lastRemindedAt", c.value("lastRemindedAt").isString() ? c.value("lastRemindedAt") : QJsonValue() },
            { "risk",
                oldest > 30   ? "HIGH"
                    : due > 0 ? "MEDIUM"
                              : "LOW" } });
    }
    QJsonArray aging;
    // Walking the fixed list of buckets, not the hash, gives a stable order and keeps empty
    // buckets in the answer with zero.
    for (const QString& bucket : agingBuckets())
        aging.append(QJsonObject { { "bucket", bucket }, { "amount", buckets.value(bucket) },
            { "customers", int(bucketCustomers.value(bucket).size()) } });
    return { { "currency", "XAF" }, { "totalOwed", total }, { "overdue", overdue }, { "atRisk", atRisk },
        { "collectedLast30Days", creditRepaidBetween(store, shopId, today.addDays(-29), today) },
        { "customersOwing", owing }, { "customersOverdue", late }, { "aging", aging }, { "customers", debtors } };
}

QJsonArray demoDueReminders(DemoApi& demo, const QString& shopId)
{
    DemoStore& store = demo.store();
    const QDate today = QDate::currentDate();
    QJsonArray list;
    for (const QJsonValue& value : customers(store, shopId)) {
        const QJsonObject c = value.toObject();
        if (!c.value("active").toBool(true))
            continue;
        // One entry per credit sale, so a customer with three debts in the window appears three
        // times.
        for (const OpenCredit& credit : openCredits(store, shopId, c.value("id").toString())) {
            // The fourteenth day from today is included, and there is no limit in the past: old
            // unpaid debts stay listed. A sale without a due date is never listed.
            if (!credit.dueDate.isValid() || credit.dueDate > today.addDays(14))
                continue;
            // The date decides for both fields: without one, the channel is answered as null too.
            const bool reminded = c.value("lastRemindedAt").isString();
            list.append(QJsonObject { { "saleId", credit.saleId }, { "customerId", c.value("id") },
                { "customerName", c.value("name") }, { "customerPhone", c.value("phone") },
                { "amountDue", credit.amountDue }, { "currency", "XAF" }, { "dueDate", isoDay(credit.dueDate) },
                { "overdue", credit.dueDate < today }, { "remindersSent", c.value("remindersSent").toInt() },
                { "lastRemindedAt", reminded ? c.value("lastRemindedAt") : QJsonValue() },
                { "lastReminderChannel", reminded ? c.value("lastReminderChannel") : QJsonValue() } });
        }
    }
    return list;
}

void installDemoCustomer(DemoApi& demo)
{
    seedCustomers(demo.store());
    // The handlers keep this pointer, so demo has to live as long as its server answers requests.
    DemoApi* api = &demo;
    for (const QString& shopId : shopIds()) {
        // Paths are registered only for the shops that shopIds gives at this moment.
        const QString base = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/customers");
        for (const char* method : { "GET", "POST", "PUT" }) {
            const auto handler = [api](const RecordedRequest& r) { return route(*api, r); };
            demo.server().on(QString::fromLatin1(method), base, handler);
            demo.server().on(QString::fromLatin1(method), base + QStringLiteral("/*"), handler);
        }
    }
}
