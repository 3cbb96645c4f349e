#include "demo_customer.h"

#include "../demo_api.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <memory>

namespace {

struct Vente
{
    QString saleId;
    double creditAmount;
    double amountDue;
    QDate dueDate;
    QDateTime createdAt;
};

struct Client
{
    Client(QJsonObject j, QList<Vente> v) : json(std::move(j)), ventes(std::move(v)) { }

    QJsonObject json;
    QList<Vente> ventes;
    int remindersSent = 0;
    QString lastRemindedAt;
    QString lastChannel = QStringLiteral("CALL");
};

struct Etat
{
    QHash<QString, QList<Client>> clients; // by shop
    QHash<QString, QString> shopNames;
    int issued = 0;
};

QString iso(const QDateTime& instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

QString segment(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

QJsonObject client(
    const QString& id, const QString& shopId, const QString& name, const QString& phone, const QJsonObject& extra = {})
{
    QJsonObject json { { "id", id }, { "shopId", shopId }, { "name", name }, { "phone", phone },
        { "creditLimit", QJsonValue::Null }, { "creditLimitCurrency", QJsonValue::Null },
        { "createdAt", "2025-12-01T09:00:00Z" }, { "balanceCurrency", "XAF" }, { "hasPhoto", false },
        { "active", true }, { "type", "PARTICULIER" } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// Balance and overdue amount follow the credit sales.
void recompter(Client& c, const QDate& today)
{
    double balance = 0;
    double overdue = 0;
    for (const Vente& v : c.ventes) {
        balance += v.amountDue;
        if (v.amountDue > 0 && v.dueDate.isValid() && v.dueDate < today)
            overdue += v.amountDue;
    }
    c.json.insert("balance", balance);
    c.json.insert("overdueAmount", overdue);
}

Vente vente(const QString& id, double amount, double due, int dueInDays, int daysAgo)
{
    const QDate today = QDate::currentDate();
    return { id, amount, due, today.addDays(dueInDays), QDateTime::currentDateTimeUtc().addDays(-daysAgo) };
}

Etat* donneesDeDemo()
{
    auto* etat = new Etat;
    etat->shopNames = { { "shop-demo-1", "Boutique Akwa" }, { "shop-demo-2", "Épicerie Bonapriso" } };
    QList<Client>& akwa = etat->clients["shop-demo-1"];
    akwa.append({ client("cust-demo-1", "shop-demo-1", "Rose Ngo Bessala", "690123456",
                      { { "nickname", "Maman Rose" }, { "creditLimit", 50000 }, { "creditLimitCurrency", "XAF" },
                          { "addressLandmark", "Marché Sandaga, allée des pagnes" } }),
        { vente("sale-demo-11", 15000, 15000, -20, 35), vente("sale-demo-12", 12000, 10000, 12, 4) } });
    akwa.append({ client("cust-demo-2", "shop-demo-1", "Paul Etoa", "677445566"),
        { vente("sale-demo-21", 8000, 8000, 9, 6) } });
    akwa.append({ client("cust-demo-3", "shop-demo-1", "Quincaillerie Nkolo", "699887766",
                      { { "type", "ENTREPRISE" }, { "taxId", "M012345678901A" } }),
        {} });
    akwa.append({ client("cust-demo-4", "shop-demo-1", "Awa Fadimatou", "655112233",
                      { { "secondaryPhone", "677001122" }, { "notes", "Paie toujours le vendredi" } }),
        { vente("sale-demo-41", 42000, 42000, -45, 60), vente("sale-demo-42", 9000, 9000, -95, 120) } });
    akwa.append({ client("cust-demo-5", "shop-demo-1", "Jean-Pierre Kamdem", "694556677",
                      { { "active", false }, { "deactivatedAt", iso(QDateTime::currentDateTimeUtc().addDays(-5)) } }),
        {} });
    QList<Client>& bonapriso = etat->clients["shop-demo-2"];
    bonapriso.append(
        { client("cust-demo-21", "shop-demo-2", "Rose Ngo Bessala", "690123456", { { "nickname", "Maman Rose" } }),
            { vente("sale-demo-211", 6000, 6000, -3, 20) } });
    bonapriso.append({ client("cust-demo-22", "shop-demo-2", "Hôtel La Falaise", "233421100",
                           { { "type", "ENTREPRISE" }, { "taxId", "P098765432109B" } }),
        { vente("sale-demo-221", 120000, 120000, 25, 5) } });
    bonapriso.append({ client("cust-demo-23", "shop-demo-2", "Roger Mbappé", "651998877"), {} });
    akwa[0].remindersSent = 1;
    akwa[0].lastRemindedAt = iso(QDateTime::currentDateTimeUtc().addDays(-1));
    const QDate today = QDate::currentDate();
    for (QList<Client>& clients : etat->clients) {
        for (Client& c : clients)
            recompter(c, today);
    }
    return etat;
}

Client* trouverCustomer(Etat& etat, const QString& shopId, const QString& customerId)
{
    for (Client& c : etat.clients[shopId]) {
        if (c.json.value("id").toString() == customerId)
            return &c;
    }
    return nullptr;
}

QJsonArray ventesJson(const Client& c)
{
    QJsonArray list;
    for (const Vente& v : c.ventes)
        list.append(QJsonObject { { "saleId", v.saleId }, { "creditAmount", v.creditAmount },
            { "amountDue", v.amountDue }, { "settled", v.amountDue < 0.005 },
            { "dueDate", v.dueDate.isValid() ? QJsonValue(v.dueDate.toString(Qt::ISODate)) : QJsonValue() },
            { "createdAt", iso(v.createdAt) } });
    return list;
}

// The sales behind the credit history, as the sales history lists them.
QJsonArray achatsJson(const Client& c)
{
    QJsonArray list;
    int number = 1200;
    for (const Vente& v : c.ventes)
        list.append(QJsonObject { { "id", v.saleId }, { "shopId", c.json.value("shopId") },
            { "totalAmount", v.creditAmount }, { "currency", "XAF" }, { "creditAmount", v.creditAmount },
            { "amountDue", v.amountDue }, { "settled", v.amountDue < 0.005 }, { "cancelled", false },
            { "documentNumber", QStringLiteral("V-%1").arg(++number, 5, 10, QLatin1Char('0')) },
            { "createdAt", iso(v.createdAt) } });
    return list;
}

// The layaways in progress the layaway screens list for these customers.
QJsonArray epargnesJson(const Client& c)
{
    const auto versement = [](const char* id, const char* method, double amount, const char* at) {
        return QJsonObject { { "id", id }, { "method", method }, { "amount", amount }, { "recordedAt", at },
            { "recordedByLabel", "Awa Diallo" } };
    };
    const auto epargne = [&c](const char* id, const char* productId, double quantity, double unitPrice,
                             const QJsonArray& payments, const char* createdAt) {
        return QJsonObject { { "id", id }, { "shopId", "shop-demo-1" }, { "customerId", c.json.value("id") },
            { "customerName", c.json.value("name") }, { "customerPhone", QJsonValue::Null },
            { "lines",
                QJsonArray { QJsonObject { { "productId", productId }, { "quantity", quantity },
                    { "unitPrice", unitPrice }, { "lineTotal", quantity * unitPrice } } } },
            { "totalAmount", quantity * unitPrice }, { "currency", "XAF" }, { "status", "ACTIVE" },
            { "payments", payments }, { "createdAt", createdAt }, { "createdByUserEmail", "awa@zelvora.test" },
            { "saleId", QJsonValue::Null }, { "closedAt", QJsonValue::Null } };
    };
    const QString id = c.json.value("id").toString();
    if (id == QLatin1String("cust-demo-1"))
        return { epargne("lay-demo-1", "shop-demo-1-p2", 1, 21000,
            { versement("lpay-1", "CASH", 5000, "2026-02-10T09:30:00Z"),
                versement("lpay-2", "ORANGE_MONEY", 4000, "2026-02-20T16:10:00Z") },
            "2026-02-10T09:25:00Z") };
    if (id == QLatin1String("cust-demo-4"))
        return { epargne("lay-demo-2", "shop-demo-1-p4", 2, 6800,
            { versement("lpay-3", "CASH", 10000, "2026-02-12T10:00:00Z"),
                versement("lpay-4", "MOBILE_MONEY", 3600, "2026-02-26T12:00:00Z") },
            "2026-02-12T09:55:00Z") };
    return {};
}

QJsonObject fiche(const Client& c)
{
    return { { "customer", c.json }, { "balance", c.json.value("balance") }, { "balanceCurrency", "XAF" },
        { "creditHistory", ventesJson(c) }, { "purchaseHistory", achatsJson(c) },
        { "reliabilityScore", c.json.value("overdueAmount").toDouble() > 0 ? 55 : 92 },
        { "purchaseSummary",
            QJsonObject { { "purchaseCount", int(c.ventes.size()) + 3 }, { "totalSpent", 85000 }, { "currency", "XAF" },
                { "lastPurchaseAt", iso(QDateTime::currentDateTimeUtc().addDays(-4)) },
                { "firstPurchaseAt", "2025-11-04T10:00:00Z" }, { "averageBasket", 14200 } } },
        { "activeLayaways", epargnesJson(c) } };
}

QJsonObject argentDehors(const QList<Client>& clients)
{
    const QDate today = QDate::currentDate();
    double total = 0, overdue = 0, atRisk = 0;
    int owing = 0, late = 0;
    QHash<QString, double> buckets;
    QJsonArray debtors;
    for (const Client& c : clients) {
        const double balance = c.json.value("balance").toDouble();
        const double due = c.json.value("overdueAmount").toDouble();
        if (!c.json.value("active").toBool(true) || balance <= 0.005)
            continue;
        total += balance;
        overdue += due;
        owing += 1;
        int oldest = 0;
        for (const Vente& v : c.ventes) {
            if (v.amountDue <= 0)
                continue;
            const qint64 days = v.dueDate.daysTo(today);
            oldest = std::max<int>(oldest, int(days));
            const QString bucket = days <= 0 ? "CURRENT"
                : days <= 30                 ? "UP_TO_30"
                : days <= 60                 ? "FROM_31_TO_60"
                : days <= 90                 ? "FROM_61_TO_90"
                                             : "OVER_90";
            buckets[bucket] += v.amountDue;
        }
        if (due > 0)
            late += 1;
        if (oldest > 30)
            atRisk += due;
        debtors.append(QJsonObject { { "customerId", c.json.value("id") }, { "name", c.json.value("name") },
            { "phone", c.json.value("phone") }, { "balance", balance }, { "overdue", due },
            { "oldestOverdueDays", due > 0 ? QJsonValue(oldest) : QJsonValue() }, { "remindersSent", c.remindersSent },
            { "lastRemindedAt", c.lastRemindedAt.isEmpty() ? QJsonValue() : QJsonValue(c.lastRemindedAt) },
            { "risk",
                oldest > 30   ? "HIGH"
                    : due > 0 ? "MEDIUM"
                              : "LOW" } });
    }
    QJsonArray aging;
    for (const char* bucket : { "CURRENT", "UP_TO_30", "FROM_31_TO_60", "FROM_61_TO_90", "OVER_90" })
        aging.append(QJsonObject { { "bucket", bucket }, { "amount", buckets.value(bucket) }, { "customers", 0 } });
    return { { "currency", "XAF" }, { "totalOwed", total }, { "overdue", overdue }, { "atRisk", atRisk },
        { "collectedLast30Days", 37500 }, { "customersOwing", owing }, { "customersOverdue", late }, { "aging", aging },
        { "customers", debtors } };
}

QJsonArray relances(const QList<Client>& clients)
{
    const QDate today = QDate::currentDate();
    QJsonArray list;
    for (const Client& c : clients) {
        if (!c.json.value("active").toBool(true))
            continue;
        for (const Vente& v : c.ventes) {
            if (v.amountDue <= 0 || !v.dueDate.isValid() || v.dueDate > today.addDays(14))
                continue;
            list.append(QJsonObject { { "saleId", v.saleId }, { "customerId", c.json.value("id") },
                { "customerName", c.json.value("name") }, { "customerPhone", c.json.value("phone") },
                { "amountDue", v.amountDue }, { "currency", "XAF" }, { "dueDate", v.dueDate.toString(Qt::ISODate) },
                { "overdue", v.dueDate < today }, { "remindersSent", c.remindersSent },
                { "lastRemindedAt", c.lastRemindedAt.isEmpty() ? QJsonValue() : QJsonValue(c.lastRemindedAt) },
                { "lastReminderChannel", c.lastRemindedAt.isEmpty() ? QJsonValue() : QJsonValue(c.lastChannel) } });
        }
    }
    return list;
}

// Spreads a repayment over the sales, earliest due date first; what is beyond the debts is not taken.
QJsonArray rembourser(Client& c, double amount)
{
    std::stable_sort(
        c.ventes.begin(), c.ventes.end(), [](const Vente& a, const Vente& b) { return a.dueDate < b.dueDate; });
    QJsonArray allocations;
    for (Vente& v : c.ventes) {
        if (amount <= 0)
            break;
        const double part = std::min(amount, v.amountDue);
        if (part <= 0)
            continue;
        v.amountDue -= part;
        amount -= part;
        allocations.append(
            QJsonObject { { "saleId", v.saleId }, { "amount", part }, { "settled", v.amountDue < 0.005 } });
    }
    recompter(c, QDate::currentDate());
    return allocations;
}

FakeResponse route(DemoApi& demo, Etat& etat, const RecordedRequest& r)
{
    if (!demo.authorised(r))
        return DemoApi::message(401, QStringLiteral("Session expirée."));
    // /api/shops/{shop}/customers[/{id}[/{action}]]
    const QString shopId = segment(r.path, 2);
    const QString second = segment(r.path, 4);
    const QString third = segment(r.path, 5);
    QList<Client>& clients = etat.clients[shopId];
    const QJsonObject body = r.json().toObject();

    if (second.isEmpty() && r.method == "GET") {
        const bool inactive = r.query.queryItemValue("includeInactive") == QLatin1String("true");
        QJsonArray list;
        for (const Client& c : clients) {
            if (inactive || c.json.value("active").toBool(true))
                list.append(c.json);
        }
        return FakeResponse::json(list);
    }
    if (second.isEmpty() && r.method == "POST") {
        if (body.value("name").toString().trimmed().isEmpty())
            return DemoApi::message(400, QStringLiteral("Le nom est obligatoire."));
        const QString id = body.value("id").toString().isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                                 : body.value("id").toString();
        if (Client* known = trouverCustomer(etat, shopId, id))
            return FakeResponse::json(known->json, 201);
        QJsonObject json = client(id, shopId, body.value("name").toString(), body.value("phone").toString(), body);
        json.insert("createdAt", iso(QDateTime::currentDateTimeUtc()));
        json.insert("balance", 0);
        json.insert("overdueAmount", 0);
        clients.append({ json, {} });
        return FakeResponse::json(json, 201);
    }
    if (second == QLatin1String("receivables"))
        return FakeResponse::json(argentDehors(clients));
    if (second == QLatin1String("due-reminders"))
        return FakeResponse::json(relances(clients));
    if (second == QLatin1String("deactivated")) {
        QJsonArray list;
        for (const Client& c : clients) {
            if (!c.json.value("active").toBool(true))
                list.append(c.json);
        }
        return FakeResponse::json(list);
    }
    if (second == QLatin1String("other-shops")) {
        const QString q = r.query.queryItemValue("q").toLower();
        QJsonArray found;
        for (auto it = etat.clients.cbegin(); it != etat.clients.cend(); ++it) {
            if (it.key() == shopId)
                continue;
            for (const Client& c : it.value()) {
                const QString name = c.json.value("name").toString().toLower();
                if (!name.contains(q) && !c.json.value("phone").toString().contains(q))
                    continue;
                QJsonObject other { { "customerId", c.json.value("id") }, { "shopId", it.key() },
                    { "shopName", etat.shopNames.value(it.key()) } };
                for (const char* key :
                    { "name", "phone", "nickname", "secondaryPhone", "addressLandmark", "type", "taxId" })
                    other.insert(key, c.json.value(key));
                found.append(other);
            }
        }
        return FakeResponse::json(found);
    }

    Client* c = trouverCustomer(etat, shopId, second);
    if (!c)
        return DemoApi::message(404, QStringLiteral("Client introuvable."));
    if (third.isEmpty() && r.method == "GET")
        return FakeResponse::json(fiche(*c));
    if (third.isEmpty() && r.method == "PUT") {
        for (auto it = body.begin(); it != body.end(); ++it)
            c->json.insert(it.key(),
                it.key() == QLatin1String("taxId") && it.value().toString().isEmpty() ? QJsonValue() : it.value());
        return FakeResponse::json(c->json);
    }
    if (third == QLatin1String("deactivate") || third == QLatin1String("reactivate")) {
        const bool active = third == QLatin1String("reactivate");
        c->json.insert("active", active);
        c->json.insert("deactivatedAt", active ? QJsonValue() : QJsonValue(iso(QDateTime::currentDateTimeUtc())));
        return FakeResponse::json(c->json);
    }
    if (third == QLatin1String("photo")) {
        if (r.method == "POST") {
            c->json.insert("hasPhoto", true);
            return FakeResponse::json(c->json);
        }
        return DemoApi::message(404, QStringLiteral("Aucune photo."));
    }
    if (third == QLatin1String("credit-repayments")) {
        const double amount = body.value("amount").toDouble();
        if (amount <= 0)
            return DemoApi::message(400, QStringLiteral("Le montant doit être positif."));
        const QJsonArray allocations = rembourser(*c, amount);
        double paid = 0;
        for (const QJsonValue& a : allocations)
            paid += a.toObject().value("amount").toDouble();
        return FakeResponse::json(QJsonObject { { "customerId", c->json.value("id") }, { "amountPaid", paid },
            { "remainingBalance", c->json.value("balance") }, { "currency", "XAF" }, { "allocations", allocations } });
    }
    if (third == QLatin1String("reminders")) {
        c->remindersSent += 1;
        c->lastRemindedAt = body.value("occurredAt").toString();
        c->lastChannel = body.value("channel").toString();
        return FakeResponse::empty(201);
    }
    return DemoApi::message(404, QStringLiteral("Introuvable"));
}

} // namespace

// The repayment of one credit sale, under the sales' own path.
FakeResponse rembourserLaVente(DemoApi& demo, Etat& etat, const QString& shopId, const RecordedRequest& r)
{
    if (!demo.authorised(r))
        return DemoApi::message(401, QStringLiteral("Session expirée."));
    const QString saleId = segment(r.path, 4);
    const double amount = r.json().toObject().value("amount").toDouble();
    for (Client& c : etat.clients[shopId]) {
        for (Vente& v : c.ventes) {
            if (v.saleId != saleId)
                continue;
            if (amount <= 0 || amount > v.amountDue + 0.005)
                return DemoApi::message(400, QStringLiteral("Ce montant dépasse ce qui reste dû sur cette vente."));
            v.amountDue = std::max(0.0, v.amountDue - amount);
            recompter(c, QDate::currentDate());
            return FakeResponse::json(
                QJsonObject { { "saleId", saleId }, { "amount", amount }, { "amountDue", v.amountDue } }, 201);
        }
    }
    return DemoApi::message(404, QStringLiteral("Vente introuvable."));
}

void installDemoCustomer(DemoApi& demo)
{
    std::shared_ptr<Etat> etat(donneesDeDemo());
    DemoApi* api = &demo;
    for (auto it = etat->clients.cbegin(); it != etat->clients.cend(); ++it) {
        const QString shopId = it.key();
        for (const Client& c : it.value())
            for (const Vente& v : c.ventes)
                demo.server().on("POST",
                    QStringLiteral("/api/shops/") + shopId + QStringLiteral("/sales/") + v.saleId
                        + QStringLiteral("/credit-repayments"),
                    [api, etat, shopId](
                        const RecordedRequest& r) { return rembourserLaVente(*api, *etat, shopId, r); });
    }
    for (const QString& shopId : { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") }) {
        const QString base = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/customers");
        for (const char* method : { "GET", "POST", "PUT" }) {
            const auto handler = [api, etat](const RecordedRequest& r) { return route(*api, *etat, r); };
            demo.server().on(QString::fromLatin1(method), base, handler);
            demo.server().on(QString::fromLatin1(method), base + QStringLiteral("/*"), handler);
        }
    }
}
