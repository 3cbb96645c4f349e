/*
 * Fills the demo shops with expenses dated back from today, then answers the requests that read
 * and change them. Seeding runs at installation and comes first, as the routes work on the arrays
 * it leaves in the store. One handler takes the GETs and another the writes; both find the shop,
 * the area and the id by their place in the path, and share the same stored arrays, so a write
 * shows in the next read. Stored lines carry a type, which the combined history keeps to tell
 * expenses, supplier payments and stock losses apart, and which asExpense takes off for the plain
 * expense answers.
 */
#include "demo_expense.h"

#include "../demo_api.h"
#include "demo/demo_story.h"
#include "image_samples.h"
#include "json_fields.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPainter>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

// Empty parts are skipped, so the leading slash does not shift the count: in
// /api/shops/shop-demo-1/expenses/exp-1/cancel, 2 is the shop, 3 the area, 4 the id and 5 the
// action. An index past the end gives an empty string, which the handlers read as "no id" or "no
// action".
QString segmentExpense(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

QByteArray demoPhoto()
{
    // JPEG keeps no transparency, so a format without an alpha channel loses nothing when encoded.
    QImage image(360, 480, QImage::Format_RGB32);
    image.fill(QColor(0xFAF7EE));
    // Shapes only, no text: the demo server runs without a GUI application, hence without fonts.
    QPainter painter(&image);
    painter.fillRect(QRect(60, 40, 240, 24), QColor(0x333333));
    for (int y = 110; y < 380; y += 36)
        painter.fillRect(QRect(40, y, y % 72 ? 280 : 200, 10), QColor(0x8A8A8A));
    painter.fillRect(QRect(180, 410, 140, 20), QColor(0x333333));
    // The painter has to let go of the image before it is read for encoding.
    painter.end();
    return imageEncodee(image, "JPEG", 80);
}

// The base shared by the three kinds of money-out line. An upload passes its own hasReceiptPhoto
// among the fields, so a given field has to win over the default set here.
QJsonObject lineExpense(const QString& type, const QString& id, const QJsonObject& fields, const QString& at)
{
    return avecChamps(QJsonObject { { "type", type }, { "id", id }, { "currency", "XAF" }, { "hasReceiptPhoto", false },
                          { "recordedAt", at } },
        fields);
}

// Works on a copy: the stored line must keep its type for the combined history.
QJsonObject asExpense(const QJsonObject& entry, const QString& shopId)
{
    QJsonObject e = entry;
    e.remove("type");
    e.insert("shopId", shopId);
    e.insert("organizationId", QString::fromLatin1(DemoApi::organizationId));
    return e;
}

// The method is a JSON value rather than a string so that a rule without one can carry null; an
// empty note, on the other hand, leaves the key out.
QJsonObject rule(const QString& id, const QString& category, double amount, int day, const QJsonValue& method,
    const QString& next, bool active, const QString& note = {})
{
    QJsonObject r { { "id", id }, { "category", category }, { "amount", amount }, { "currency", "XAF" },
        { "dayOfMonth", day }, { "nextDueOn", next }, { "active", active }, { "paymentMethod", method } };
    if (!note.isEmpty())
        r.insert("note", note);
    return r;
}

QJsonObject expenseLine(const QString& id, const QString& category, double amount, const QString& method,
    const QDateTime& at, const QString& note = {})
{
    // Recent expenses may still be changed or cancelled.
    const bool recent = at.daysTo(QDateTime::currentDateTime()) <= 7;
    // daysTo counts the midnights crossed, not spans of 24 hours: an expense of the 3rd at 17:20
    // can be changed until the end of the 10th. The two flags are set here once and do not expire
    // while the demo runs.
    QJsonObject e = lineExpense("EXPENSE", id,
        { { "category", category }, { "amount", amount }, { "paymentMethod", method }, { "editable", recent },
            { "cancellable", recent } },
        demo_story::utc(at));
    if (!note.isEmpty())
        e.insert("note", note);
    return e;
}

// Each month's rent and electricity since the shop's first month, transport twice a week, the guard's wages this
// month; this month's rent with its receipt photographed.
void seedExpenses(DemoStore& store, const QString& shopId, double rent)
{
    // Read once, so that the day and the time limits below agree even if midnight passes during
    // the seeding.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // The current month and the four before it: in June, from the 1st of February, hence five
    // rents.
    const QDate first = demo_story::monthStart(today).addMonths(-4);
    QList<QJsonObject> lines;
    for (QDate month = first; month <= today; month = month.addMonths(1)) {
        const QString label = QLocale(QLocale::French).monthName(month.month());
        lines.append(expenseLine(QStringLiteral("exp-%1-loyer").arg(month.toString("yyyyMM")), "LOYER", rent,
            "BANK_TRANSFER", QDateTime(month, QTime(8, 30)), QStringLiteral("Loyer de ") + label));
        const QDateTime eneo(month.addDays(19), QTime(17, 20));
        // Due on the 20th at 17:20, so this month's bill appears only once that moment has passed.
        // The amount changes with the month's number: March gives 14000 + 3000 = 17000, May 14000.
        if (eneo < now)
            lines.append(expenseLine(QStringLiteral("exp-%1-eneo").arg(month.toString("yyyyMM")), "ELECTRICITE",
                14000 + 1000 * (month.month() % 5), "MOBILE_MONEY", eneo));
    }
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        const QDateTime at(day, QTime(9, 45));
        // Today's transport is left out until 9:45 has passed, so that no trip lies in the future.
        if ((day.dayOfWeek() == Qt::Tuesday || day.dayOfWeek() == Qt::Friday) && at < now)
            lines.append(expenseLine(
                QStringLiteral("exp-%1-transport").arg(day.toString("yyyyMMdd")), "TRANSPORT", 3500, "CASH", at));
    }
    // Paid on the first morning of the month.
    const QDateTime wages(demo_story::monthStart(today), QTime(7, 10));
    // The earlier of the two times keeps the wages in the past: seeded at 6:00 on the 1st, they
    // are dated 5:59 rather than 7:10.
    lines.append(expenseLine(QStringLiteral("exp-salaire-") + shopId.right(1), "SALAIRE", 25000, "CASH",
        std::min(wages, now.addSecs(-60)), QStringLiteral("Salaire gardien")));
    // Comparing the dates as text gives the right order because every line here had its date
    // written by the same function. Newest first is what the search for the last transport relies
    // on.
    std::sort(lines.begin(), lines.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("recordedAt").toString() > b.value("recordedAt").toString();
    });
    // A reference into the store, emptied first so that seeding again replaces the expenses
    // instead of doubling them.
    QJsonArray& kept = demo_story::expenses(store, shopId);
    kept = QJsonArray();
    for (QJsonObject& line : lines) {
        // The names the screens are shown by: this month's rent, the last transport, last month's electricity
        // cancelled.
        const QString id = line.value("id").toString();
        if (id == QStringLiteral("exp-%1-loyer").arg(today.toString("yyyyMM"))
            && shopId == QLatin1String("shop-demo-1")) {
            // From the 9th on, a rent of the 1st is more than seven days old and would be locked;
            // the flags are forced so that exp-1 can be changed on whatever day the demo runs.
            line.insert("id", "exp-1");
            line.insert("hasReceiptPhoto", true);
            line.insert("editable", true);
            line.insert("cancellable", true);
        }
        kept.append(line);
    }
    // The fixed names exist in the first shop only; the other keeps the ids made from the dates.
    if (shopId != QLatin1String("shop-demo-1"))
        return;
    for (int i = 0; i < kept.size(); ++i) {
        QJsonObject e = kept[i].toObject();
        if (e.value("category") == QLatin1String("TRANSPORT")) {
            e.insert("id", "exp-2");
            kept[i] = e;
            // The list is newest first, so the first transport met is the latest one, and the
            // search must stop there or the older ones would take the same id.
            break;
        }
    }
    // Going back a month from the 31st lands on the last day of a shorter month, so this is still
    // last month. Its bill is sure to exist, as its 20th is past.
    const QString lastEneo = QStringLiteral("exp-%1-eneo").arg(today.addMonths(-1).toString("yyyyMM"));
    for (int i = 0; i < kept.size(); ++i) {
        QJsonObject e = kept[i].toObject();
        if (e.value("id").toString() == lastEneo) {
            e.insert("id", "exp-3");
            e.insert("cancelled", true);
            e.insert("editable", false);
            e.insert("cancellable", false);
            kept[i] = e;
        }
    }
}

// Everything that took money out of the shop, newest first: its expenses, its payments to suppliers and its stock
// losses, valued at purchase price.
QJsonArray combinedHistory(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to)
{
    // Cancelled expenses are included with their mark, so whoever adds up the amounts has to look
    // at it.
    QList<QJsonObject> lines;
    for (const QJsonValue& e : demo_story::expenses(store, shopId))
        lines.append(e.toObject());
    const QJsonArray suppliers = store.list(QStringLiteral("suppliers/") + shopId);
    for (const QJsonValue& value : demo_story::supplierInvoices(store, shopId)) {
        const QJsonObject invoice = value.toObject();
        const qsizetype s = demo_story::indexOfId(suppliers, invoice.value("supplierId").toString());
        int n = 0;
        // Payments have no id of their own here: the invoice's id and the payment's rank make one,
        // such as -v1 then -v2. It stays the same as long as payments are added at the end. A
        // supplier that is not found gives a null name.
        for (const QJsonValue& p : invoice.value("payments").toArray())
            lines.append(lineExpense("SUPPLIER_PAYMENT",
                invoice.value("id").toString() + QStringLiteral("-v") + QString::number(++n),
                { { "supplierName", s < 0 ? QJsonValue() : suppliers.at(s).toObject().value("name") },
                    { "amount", p.toObject().value("amount") }, { "paymentMethod", p.toObject().value("method") } },
                p.toObject().value("recordedAt").toString()));
    }
    const QJsonArray& catalogue = demo_story::products(store, shopId);
    for (const QJsonValue& value : demo_story::stockMovements(store, shopId)) {
        const QJsonObject m = value.toObject();
        if (m.value("type") != QLatin1String("LOSS"))
            continue;
        const qsizetype p = demo_story::indexOfId(catalogue, m.value("productId").toString());
        // An unknown product or a missing purchase price gives a null amount, not 0, which would
        // read as a loss that cost nothing. Otherwise a change of -3 at 450 gives 1350, the sign
        // being dropped.
        const QJsonValue cost = p < 0 ? QJsonValue() : catalogue.at(p).toObject().value("purchasePrice");
        QJsonObject loss = lineExpense("LOSS", m.value("id").toString(),
            { { "lossReason", m.value("lossReason") }, { "productId", m.value("productId") },
                { "amount",
                    cost.isDouble() ? QJsonValue(std::abs(m.value("quantityChange").toDouble()) * cost.toDouble())
                                    : QJsonValue() } },
            m.value("recordedAt").toString());
        if (m.value("note").isString())
            loss.insert("note", m.value("note"));
        lines.append(loss);
    }
    // The lines come from different lists, so the dates are compared as times and not as text.
    // Lines of the same moment keep the order in which they were gathered.
    std::stable_sort(lines.begin(), lines.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return demo_story::localTime(a.value("recordedAt")) > demo_story::localTime(b.value("recordedAt"));
    });
    QJsonArray kept;
    for (const QJsonObject& line : lines) {
        const QDate day = demo_story::localDay(line.value("recordedAt"));
        // Both ends are included, and an invalid date leaves its end open: without from and to in
        // the query, the whole history is returned.
        if ((!from.isValid() || day >= from) && (!to.isValid() || day <= to))
            kept.append(line);
    }
    return kept;
}

} // namespace

void installDemoExpense(DemoApi& demo)
{
    DemoStore& store = demo.store();
    seedExpenses(store, "shop-demo-1", 75000);
    seedExpenses(store, "shop-demo-2", 50000);
    const QDate today = QDate::currentDate();
    const QDate nextFirst = demo_story::monthStart(today).addMonths(1);
    // The next 20th still to come: on the 12th it is this month's, on the 20th itself already next
    // month's.
    const QDate twentieth = today.day() < 20 ? demo_story::monthStart(today).addDays(19) : nextFirst.addDays(19);
    // The second rule is the paused one. Its day is 31, so its due date is the last day of the
    // month, whatever the month's length.
    store.list("expense-rules/shop-demo-1") = QJsonArray {
        rule("rule-1", "LOYER", 75000, 1, "BANK_TRANSFER", demo_story::isoDay(nextFirst), true, "Loyer du local"),
        rule("rule-2", "SALAIRE", 45000, 31, QJsonValue(), demo_story::isoDay(demo_story::monthEnd(today)), false),
        rule("rule-3", "ELECTRICITE", 18000, 20, "MOBILE_MONEY", demo_story::isoDay(twentieth), true, "Facture ENEO"),
    };
    store.list("expense-rules/shop-demo-2") = QJsonArray {
        rule("rule-4", "LOYER", 50000, 1, "BANK_TRANSFER", demo_story::isoDay(nextFirst), true, "Loyer du local"),
    };
    // Encoded once and kept by the reading handler, which sends this same picture for any expense
    // asked.
    const QByteArray photo = demoPhoto();
    DemoApi* api = &demo;
    FakeApiServer& server = demo.server();

    const auto reads = [api, photo](const RecordedRequest& r) -> FakeResponse {
        if (!api->authorised(r))
            return DemoApi::message(401, "Session expirée.");
        const QString shopId = segmentExpense(r.path, 2);
        const QString area = segmentExpense(r.path, 3);
        if (area == "recurring-expenses")
            return FakeResponse::json(api->store().list(QStringLiteral("expense-rules/") + shopId));
        if (area != "expenses")
            return DemoApi::message(404, "Introuvable");
        // This word stands where an expense's id would be, so it is recognised before the path is
        // read any further.
        if (segmentExpense(r.path, 4) == "combined-history")
            return FakeResponse::json(
                combinedHistory(api->store(), shopId, QDate::fromString(r.query.queryItemValue("from"), Qt::ISODate),
                    QDate::fromString(r.query.queryItemValue("to"), Qt::ISODate)));
        if (segmentExpense(r.path, 5) == "receipt-photo")
            return FakeResponse::bytes(photo, "image/jpeg");
        QJsonArray expenses;
        for (const QJsonValue& v : demo_story::expenses(api->store(), shopId))
            expenses.append(asExpense(v.toObject(), shopId));
        return FakeResponse::json(expenses);
    };

    const auto writes = [api](const RecordedRequest& r) -> FakeResponse {
        if (!api->authorised(r))
            return DemoApi::message(401, "Session expirée.");
        const QString shopId = segmentExpense(r.path, 2);
        const QString area = segmentExpense(r.path, 3);
        const QString id = segmentExpense(r.path, 4);
        // Taken by reference: the changes below are made in the store itself.
        QJsonArray& history = demo_story::expenses(api->store(), shopId);
        QJsonArray& rules = api->store().list(QStringLiteral("expense-rules/") + shopId);
        if (area == "expenses" && r.method == "POST" && id.isEmpty()) {
            // A new expense comes as a multipart form, since a photo may go with it. Only the
            // presence of the photo's part is noted; its bytes are not kept.
            const auto f = r.multipartFields();
            QJsonObject e = lineExpense("EXPENSE", QUuid::createUuid().toString(QUuid::WithoutBraces),
                { { "category", QString::fromUtf8(f.value("category")) }, { "amount", f.value("amount").toDouble() },
                    { "paymentMethod", QString::fromUtf8(f.value("paymentMethod")) },
                    { "hasReceiptPhoto", r.body.contains("name=\"receiptPhoto\"") }, { "editable", true },
                    { "cancellable", true } },
                QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            if (f.contains("note"))
                e.insert("note", QString::fromUtf8(f.value("note")));
            // Put in front to keep the list newest first.
            history.prepend(e);
            return FakeResponse::json(asExpense(e, shopId), 201);
        }
        if (area == "expenses") {
            for (int i = 0; i < history.size(); ++i) {
                QJsonObject e = history.at(i).toObject();
                if (e.value("id").toString() != id)
                    continue;
                // Cancelling keeps the line in the history and locks it; nothing is removed from
                // the list.
                if (segmentExpense(r.path, 5) == "cancel") {
                    e.insert("cancelled", true);
                    e.insert("cancellable", false);
                    e.insert("editable", false);
                } else {
                    const QJsonObject body = r.json().toObject();
                    // A key missing from the body reads as undefined, and inserting undefined
                    // removes the key. An edit must therefore send the four fields: leaving out
                    // the note erases it.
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
            // Set after the body is read, so the server's id, currency and state win over anything
            // sent under those names.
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
                // Removing while looping does no harm here because the handler returns at once.
                rules.removeAt(i);
                return FakeResponse::empty();
            }
            const QString action = segmentExpense(r.path, 5);
            if (action == "pause" || action == "resume")
                rule.insert("active", action == "resume");
            else {
                const QJsonObject body = r.json().toObject();
                // The editable fields are cleared first so that one left out of the body
                // disappears instead of keeping its old value. The id, the state and the due date
                // stay unless the body holds them.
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
            // The star lets one route take the list and the paths below it; the handler then sorts
            // them out by their segments.
            const QString prefix = QStringLiteral("/api/shops/") + QLatin1String(shop) + QLatin1String(area);
            server.on("GET", prefix, reads);
            for (const char* method : { "POST", "PATCH", "PUT", "DELETE" })
                server.on(QString::fromLatin1(method), prefix, writes);
        }
}
