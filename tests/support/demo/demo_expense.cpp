#include "demo_expense.h"

#include "../demo_api.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QUuid>
#include <memory>

namespace {

struct DemoExpenses
{
    QHash<QString, QJsonArray> history; // by shop, newest first
    QHash<QString, QJsonArray> rules; // by shop
    QByteArray photo;
};

QString segmentExpense(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

QByteArray demoPhoto()
{
    QImage image(360, 480, QImage::Format_RGB32);
    image.fill(QColor(0xFAF7EE));
    // Shapes only, no text: the demo server runs without a GUI application, hence without fonts.
    QPainter painter(&image);
    painter.fillRect(QRect(60, 40, 240, 24), QColor(0x333333));
    for (int y = 110; y < 380; y += 36)
        painter.fillRect(QRect(40, y, y % 72 ? 280 : 200, 10), QColor(0x8A8A8A));
    painter.fillRect(QRect(180, 410, 140, 20), QColor(0x333333));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QJsonObject lineExpense(const QString& type, const QString& id, const QJsonObject& fields, const QString& at)
{
    QJsonObject o { { "type", type }, { "id", id }, { "currency", "XAF" }, { "hasReceiptPhoto", false },
        { "recordedAt", at } };
    for (auto it = fields.begin(); it != fields.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QJsonObject asExpense(const QJsonObject& entry, const QString& shopId)
{
    QJsonObject e = entry;
    e.remove("type");
    e.insert("shopId", shopId);
    e.insert("organizationId", QString::fromLatin1(DemoApi::organizationId));
    return e;
}

QJsonObject rule(const QString& id, const QString& category, double amount, int day, const QJsonValue& method,
    const QString& next, bool active, const QString& note = {})
{
    QJsonObject r { { "id", id }, { "category", category }, { "amount", amount }, { "currency", "XAF" },
        { "dayOfMonth", day }, { "nextDueOn", next }, { "active", active }, { "paymentMethod", method } };
    if (!note.isEmpty())
        r.insert("note", note);
    return r;
}

void seed(DemoExpenses& data)
{
    data.photo = demoPhoto();
    data.history.insert("shop-demo-1",
        QJsonArray {
            lineExpense("EXPENSE", "exp-1",
                { { "category", "LOYER" }, { "amount", 75000 }, { "paymentMethod", "BANK_TRANSFER" },
                    { "note", "Loyer de mars" }, { "hasReceiptPhoto", true }, { "editable", true },
                    { "cancellable", true } },
                "2026-03-01T08:30:00Z"),
            lineExpense("SUPPLIER_PAYMENT", "pay-1",
                { { "supplierName", "Brasseries du Cameroun" }, { "amount", 120000 }, { "paymentMethod", "CASH" } },
                "2026-02-27T15:10:00Z"),
            lineExpense(
                "LOSS", "loss-1", { { "lossReason", "CASSE" }, { "note", "Carton tombé" } }, "2026-02-26T11:00:00Z"),
            lineExpense("EXPENSE", "exp-2",
                { { "category", "TRANSPORT" }, { "amount", 3500 }, { "paymentMethod", "CASH" }, { "editable", true },
                    { "cancellable", true } },
                "2026-02-25T09:45:00Z"),
            lineExpense("EXPENSE", "exp-3",
                { { "category", "ELECTRICITE" }, { "amount", 18250.5 }, { "paymentMethod", "MOBILE_MONEY" },
                    { "cancelled", true } },
                "2026-02-20T17:20:00Z"),
        });
    data.history.insert("shop-demo-2", QJsonArray {});
    data.rules.insert("shop-demo-1",
        QJsonArray {
            rule("rule-1", "LOYER", 75000, 1, "BANK_TRANSFER", "2026-04-01", true, "Loyer du local"),
            rule("rule-2", "SALAIRE", 45000, 31, QJsonValue(), "2026-03-31", false),
        });
}

} // namespace

void installDemoExpense(DemoApi& demo)
{
    auto data = std::make_shared<DemoExpenses>();
    seed(*data);
    DemoApi* api = &demo;
    FakeApiServer& server = demo.server();

    const auto reads = [api, data](const RecordedRequest& r) -> FakeResponse {
        if (!api->authorised(r))
            return DemoApi::message(401, "Session expirée.");
        const QString shopId = segmentExpense(r.path, 2);
        const QString area = segmentExpense(r.path, 3);
        if (area == "recurring-expenses")
            return FakeResponse::json(data->rules.value(shopId));
        if (area != "expenses")
            return DemoApi::message(404, "Introuvable");
        if (segmentExpense(r.path, 4) == "combined-history")
            return FakeResponse::json(data->history.value(shopId));
        if (segmentExpense(r.path, 5) == "receipt-photo")
            return FakeResponse::bytes(data->photo, "image/jpeg");
        QJsonArray expenses;
        for (const QJsonValue& v : data->history.value(shopId))
            if (v.toObject().value("type") == "EXPENSE")
                expenses.append(asExpense(v.toObject(), shopId));
        return FakeResponse::json(expenses);
    };

    const auto writes = [api, data](const RecordedRequest& r) -> FakeResponse {
        if (!api->authorised(r))
            return DemoApi::message(401, "Session expirée.");
        const QString shopId = segmentExpense(r.path, 2);
        const QString area = segmentExpense(r.path, 3);
        const QString id = segmentExpense(r.path, 4);
        QJsonArray& history = data->history[shopId];
        QJsonArray& rules = data->rules[shopId];
        if (area == "expenses" && r.method == "POST" && id.isEmpty()) {
            const auto f = r.multipartFields();
            QJsonObject e = lineExpense("EXPENSE", QUuid::createUuid().toString(QUuid::WithoutBraces),
                { { "category", QString::fromUtf8(f.value("category")) }, { "amount", f.value("amount").toDouble() },
                    { "paymentMethod", QString::fromUtf8(f.value("paymentMethod")) },
                    { "hasReceiptPhoto", r.body.contains("name=\"receiptPhoto\"") }, { "editable", true },
                    { "cancellable", true } },
                QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            if (f.contains("note"))
                e.insert("note", QString::fromUtf8(f.value("note")));
            history.prepend(e);
            return FakeResponse::json(asExpense(e, shopId), 201);
        }
        if (area == "expenses") {
            for (int i = 0; i < history.size(); ++i) {
                QJsonObject e = history.at(i).toObject();
                if (e.value("id").toString() != id)
                    continue;
                if (segmentExpense(r.path, 5) == "cancel") {
                    e.insert("cancelled", true);
                    e.insert("cancellable", false);
                    e.insert("editable", false);
                } else {
                    const QJsonObject body = r.json().toObject();
                    for (const char* key : { "category", "amount", "note", "paymentMethod" })
                        e.insert(key, body.value(key));
                }
                history.replace(i, e);
                return FakeResponse::json(asExpense(e, shopId));
            }
            return DemoApi::message(404, "Dépense introuvable.");
        }
        if (area != "recurring-expenses")
            return DemoApi::message(404, "Introuvable");
        if (id.isEmpty()) {
            QJsonObject body = r.json().toObject();
            body.insert("id", QUuid::createUuid().toString(QUuid::WithoutBraces));
            body.insert("currency", "XAF");
            body.insert("active", true);
            body.insert("nextDueOn", QDate::currentDate().addMonths(1).toString(Qt::ISODate));
            rules.append(body);
            return FakeResponse::json(body, 201);
        }
        for (int i = 0; i < rules.size(); ++i) {
            QJsonObject rule = rules.at(i).toObject();
            if (rule.value("id").toString() != id)
                continue;
            if (r.method == "DELETE") {
                rules.removeAt(i);
                return FakeResponse::empty();
            }
            const QString action = segmentExpense(r.path, 5);
            if (action == "pause" || action == "resume")
                rule.insert("active", action == "resume");
            else {
                const QJsonObject body = r.json().toObject();
                for (const char* key : { "category", "amount", "dayOfMonth", "paymentMethod", "note" })
                    rule.remove(key);
                for (auto it = body.begin(); it != body.end(); ++it)
                    rule.insert(it.key(), it.value());
            }
            rules.replace(i, rule);
            return FakeResponse::json(rule);
        }
        return DemoApi::message(404, "Dépense récurrente introuvable.");
    };
    // Routes of their own under each shop, so that the shop's other demo routes stay.
    for (const char* shop : { "shop-demo-1", "shop-demo-2" })
        for (const char* area : { "/expenses*", "/recurring-expenses*" }) {
            const QString prefix = QStringLiteral("/api/shops/") + QLatin1String(shop) + QLatin1String(area);
            server.on("GET", prefix, reads);
            for (const char* method : { "POST", "PATCH", "PUT", "DELETE" })
                server.on(QString::fromLatin1(method), prefix, writes);
        }
}
