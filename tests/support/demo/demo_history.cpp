/*
 * Makes up the shops' past, ending at the present moment: tills, sales, debts, mobile money
 * checks, stock movements and counted cash. seedDemoHistory is the way in and needs the users,
 * products and customers to be in the store already. It plans scripted and drawn sales in one
 * list, sorts them by time and only then turns them into stored sales. Repayments, a refund and a
 * cancellation are applied to the result, and the checks, the stock history and the closings are
 * worked out from it, so the order of the steps must stay. The draws depend on the day and the
 * shop, which makes a day's sales repeatable.
 */
#include "demo/demo_history.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace demo_story;

namespace {

// A small random sequence of its own, so that a day's sales are the same on every run of that day.
class Tirage
{
public:
    // The seeds of neighbouring days are close together; the multiplication drives them apart, and
    // one value is drawn and thrown away to stir the state before the first one used.
    explicit Tirage(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) { below(2); }
    int below(int n)
    {
        // The product wraps around at 64 bits, which is well defined for an unsigned type. The
        // result is taken from the high bits, as the low ones of such a sequence repeat quickly.
        // It lies between 0 and n - 1; an n of 0 or less gives 0 and still moves the sequence on.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(std::max(n, 1)));
    }

private:
    quint64 m_state;
};

// A sale not made yet, its body in the form the till sends. They are gathered first because
// scripted and drawn sales have to be put in order of time before any is stored.
struct PlannedSale
{
    QDateTime at;
    QString shopId;
    QJsonObject body;
    QString sellerId;
    QString id; // kept when given
};

QJsonObject saleLine(const QString& shopId, int number, double quantity)
{
    return { { "productId", QString(shopId + QStringLiteral("-p") + QString::number(number)) },
        { "quantity", quantity } };
}

QJsonObject paidWith(const QString& method, double amount, const QString& reference = {})
{
    QJsonObject p { { "method", method }, { "amount", amount } };
    if (!reference.isEmpty())
        p.insert("reference", reference);
    return p;
}

// The products a shop sells every day, the best sellers several times over; services, and the goods that
// sleep on the shelf, are left out.
QList<int> dailyGoods(DemoStore& store, const QString& shopId)
{
    const QList<int> bestSellers { 1, 3, 5, 8, 11, 12, 19, 24, 25, 26, 27, 31, 32, 37 };
    const QList<int> sleeping { 6, 9, 10 };
    QList<int> pool;
    for (const QJsonValue& value : products(store, shopId)) {
        const QJsonObject p = value.toObject();
        const QString id = p.value("id").toString();
        bool whole = false;
        // Skips the shop's id and the "-p" after it: shop-demo-1-p12 gives 12. A product whose id
        // has another form is left out of the pool.
        const int number = id.mid(shopId.size() + 2).toInt(&whole);
        if (!whole || !id.startsWith(shopId + QStringLiteral("-p")) || p.value("isService").toBool()
            || sleeping.contains(number))
            continue;
        // A best seller is put in four times. With one best seller and six other products the pool
        // has ten entries, and the best seller is drawn four times in ten.
        for (int weight = bestSellers.contains(number) ? 4 : 1; weight > 0; --weight)
            pool.append(number);
    }
    return pool;
}

// One ordinary sale of a day: a few lines, paid mostly in cash, by one of the shop's sellers.
PlannedSale ordinarySale(DemoStore& store, const QString& shopId, const QList<int>& pool, const QStringList& sellers,
    const QStringList& regulars, Tirage& tirage, const QDateTime& at)
{
    QJsonArray items;
    double subtotal = 0;
    QList<int> taken;
    for (int n = 1 + tirage.below(3); n > 0; --n) {
        const int number = pool.at(tirage.below(int(pool.size())));
        // A product drawn twice is dropped and not drawn again, so a sale may have fewer lines
        // than planned, but never none: the first draw is always kept.
        if (taken.contains(number))
            continue;
        taken.append(number);
        const QJsonObject item = saleLine(shopId, number, 1);
        const double price = priceOf(store, shopId, item).unitPrice;
        // Dear goods, from 5000 up, go one at a time; the others by one to three.
        const double quantity = price >= 5000 ? 1 : 1 + tirage.below(3);
        items.append(saleLine(shopId, number, quantity));
        subtotal += price * quantity;
    }
    QJsonObject body { { "clientSaleId", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "items", items } };
    double total = subtotal;
    // The second draw happens only above 3000, and each draw moves the sequence on: a change of
    // price in the catalogue can therefore alter the rest of the day's sales. The minimum also
    // keeps the total well above zero after the 200 are taken off.
    if (subtotal > 3000 && tirage.below(12) == 0) {
        body.insert("discount", QJsonObject { { "type", "FIXED" }, { "value", 200 } });
        total -= 200;
    }
    // Out of 100 draws, 62 are cash, 15 MOBILE_MONEY, 16 ORANGE_MONEY and 7 card.
    const int draw = tirage.below(100);
    const QString method = draw < 62 ? QStringLiteral("CASH")
        : draw < 77                  ? QStringLiteral("MOBILE_MONEY")
        : draw < 93                  ? QStringLiteral("ORANGE_MONEY")
                                     : QStringLiteral("CARD");
    const QString operatorCode = method == QLatin1String("ORANGE_MONEY") ? QStringLiteral("CI") : QStringLiteral("MP");
    // Only the two mobile methods get a reference: the operator's code, the sale's date and time,
    // then ".A" and a number from 100 to 999.
    const QString reference = method.endsWith(QLatin1String("MONEY"))
        ? QString(operatorCode + at.toString(QStringLiteral("yyMMdd.hhmm")) + QStringLiteral(".A")
            + QString::number(100 + tirage.below(900)))
        : QString();
    body.insert("payments", QJsonArray { paidWith(method, total, reference) });
    // The customer hands over the total rounded up to the next 500, and one time in three 500
    // more: for 3200, either 3500 or 4000.
    if (method == QLatin1String("CASH"))
        body.insert("cashReceived", std::ceil(total / 500) * 500 + (tirage.below(3) == 0 ? 500 : 0));
    if (!regulars.isEmpty() && tirage.below(12) == 0)
        body.insert("customerId", regulars.at(tirage.below(int(regulars.size()))));
    return { at, shopId, body, sellers.at(tirage.below(int(sellers.size()))), {} };
}

// A credit sale of a known customer, with its due date.
PlannedSale creditSale(const QString& id, const QString& shopId, const QString& customerId, int daysAgo,
    const QTime& time, int dueInDays, const QJsonArray& items, double total)
{
    // The due date counts from the day of the sale, not from today: sold 35 days ago and due in
    // 15, it is 20 days late.
    const QDate day = QDate::currentDate().addDays(-daysAgo);
    const QJsonObject body { { "clientSaleId", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "items", items },
        { "payments", QJsonArray { paidWith("CREDIT", total) } }, { "customerId", customerId },
        { "dueDate", isoDay(day.addDays(dueInDays)) } };
    return { QDateTime(day, time), shopId, body, QStringLiteral("user-demo-owner"), id };
}

// A sale of one product on one day only: what the shelf has kept since.
PlannedSale lastSaleOf(const QString& shopId, int number, int daysAgo, double price)
{
    // Meant for the products dailyGoods leaves out: as the drawn sales never contain them, this
    // one stays their last. The price must be that of one unit, so that the payment covers the
    // line.
    const QDate day = QDate::currentDate().addDays(-daysAgo);
    const QJsonObject body { { "clientSaleId", QUuid::createUuid().toString(QUuid::WithoutBraces) },
        { "items", QJsonArray { saleLine(shopId, number, 1) } },
        { "payments", QJsonArray { paidWith("CASH", price) } } };
    return { QDateTime(day, QTime(11, 20)), shopId, body, QStringLiteral("user-demo-owner"), {} };
}

QList<PlannedSale> scriptedSales(DemoStore& store)
{
    const QString akwa = QStringLiteral("shop-demo-1");
    const QString bonapriso = QStringLiteral("shop-demo-2");
    const auto items = [&](const QString& shopId, const QList<QPair<int, double>>& lines) {
        QJsonArray list;
        for (const auto& [number, quantity] : lines)
            list.append(saleLine(shopId, number, quantity));
        return list;
    };
    // Worked out from the catalogue's prices, so that the credit matches the goods even when a
    // price changes.
    const auto totalOf = [&](const QString& shopId, const QJsonArray& list) {
        double total = 0;
        for (const QJsonValue& item : list)
            total += priceOf(store, shopId, item.toObject()).unitPrice * item.toObject().value("quantity").toDouble();
        return total;
    };
    // The ids are fixed because later steps look some of these sales up by name to repay them. The
    // days decide the state of each debt: 120 days ago and due in 25 is 95 days late, 6 days ago
    // and due in 15 leaves 9 days.
    const auto credit = [&](const QString& id, const QString& shopId, const QString& customerId, int daysAgo,
                            const QTime& time, int dueInDays, const QList<QPair<int, double>>& lines) {
        const QJsonArray list = items(shopId, lines);
        return creditSale(id, shopId, customerId, daysAgo, time, dueInDays, list, totalOf(shopId, list));
    };
    // The sacks of broken rice are sold by the kilogram: two sacks are 100.
    return {
        credit("sale-demo-42", akwa, "cust-demo-4", 120, QTime(11, 0), 25, { { 3, 6 } }),
        credit("sale-demo-41", akwa, "cust-demo-4", 60, QTime(16, 20), 15, { { 2, 100 } }),
        credit("sale-demo-20", akwa, "cust-demo-2", 50, QTime(9, 15), 14, { { 2, 50 } }),
        credit("sale-demo-11", akwa, "cust-demo-1", 35, QTime(10, 5), 15, { { 1, 2 }, { 3, 4 } }),
        credit("sale-demo-31", akwa, "cust-demo-3", 25, QTime(14, 40), 10, { { 55, 5 } }),
        credit("sale-demo-21", akwa, "cust-demo-2", 6, QTime(9, 40), 15, { { 1, 1 }, { 3, 1 }, { 37, 5 } }),
        credit("sale-demo-12", akwa, "cust-demo-1", 4, QTime(17, 10), 16, { { 11, 2 }, { 5, 4 }, { 26, 4 } }),
        credit("sale-demo-211", bonapriso, "cust-demo-21", 20, QTime(12, 0), 17, { { 1, 1 }, { 3, 1 } }),
        credit("sale-demo-221", bonapriso, "cust-demo-22", 5, QTime(15, 30), 30, { { 2, 200 }, { 4, 5 }, { 24, 4 } }),
        lastSaleOf(akwa, 6, 64, priceOf(store, akwa, saleLine(akwa, 6, 1)).unitPrice),
        lastSaleOf(akwa, 9, 35, priceOf(store, akwa, saleLine(akwa, 9, 1)).unitPrice),
        lastSaleOf(akwa, 10, 24, priceOf(store, akwa, saleLine(akwa, 10, 1)).unitPrice),
    };
}

void repay(QJsonObject& sale, const QString& method, double amount, const QDateTime& at)
{
    QJsonArray repayments = sale.value("creditRepayments").toArray();
    repayments.append(QJsonObject { { "method", method }, { "amount", amount }, { "recordedAt", utc(at) },
        { "clientOperationId", QUuid::createUuid().toString(QUuid::WithoutBraces) } });
    sale.insert("creditRepayments", repayments);
    // What is due stops at zero, so a repayment larger than the debt does not make it negative. A
    // debt of 9000 with 2000 paid leaves 7000.
    sale.insert("amountDue", std::max(0.0, sale.value("amountDue").toDouble() - amount));
}

// Changes the sale named `id` in a shop's list.
void changeSale(QJsonArray& list, const QString& id, const std::function<void(QJsonObject&)>& change)
{
    // An id that is not found changes nothing. This also covers the empty id that firstSaleOn
    // returns when a day had no fitting sale.
    const qsizetype i = indexOfId(list, id);
    if (i < 0)
        return;
    QJsonObject sale = list.at(i).toObject();
    change(sale);
    // The array hands out copies, so the changed sale has to be written back.
    list[i] = sale;
}

// The first sale of a shop made on a day after an hour, or none.
QString firstSaleOn(const QJsonArray& list, const QDate& day, int fromHour)
{
    // The list is newest first, so it is read from the end to meet the day's earliest sale. Sales
    // with a customer are passed over, which keeps the refund and the cancellation away from
    // debts.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QJsonObject sale = list.at(i).toObject();
        const QDateTime at = localTime(sale.value("createdAt"));
        if (at.date() == day && at.time().hour() >= fromHour && !sale.contains("customerId"))
            return sale.value("id").toString();
    }
    return {};
}

// The shops close on Sundays; today, whatever its day, is the one the demo is tried on.
bool closedOnSunday(const QDate& day, const QDate& today)
{
    return day != today && day.dayOfWeek() == Qt::Sunday;
}

// Mobile money is checked against the operator's messages by the next morning; today's, not all yet.
void seedMobileMoneyChecks(DemoApi& demo, const QDate& today)
{
    QJsonObject& checks = demo.store().object("mobile-money-checks");
    const QString owner = demo.owner().value("firstName").toString();
    int ofToday = 0;
    for (const QString& shopId : shopIds()) {
        const QJsonArray& list = sales(demo.store(), shopId);
        // Read from the oldest sale on, so that today's two marks go to the day's first mobile
        // payments.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const QJsonObject sale = list.at(i).toObject();
            const QString method = sale.value("payments").toArray().first().toObject().value("method").toString();
            if (method != QLatin1String("MOBILE_MONEY") && method != QLatin1String("ORANGE_MONEY"))
                continue;
            const QDateTime at = localTime(sale.value("createdAt"));
            QString status = QStringLiteral("RECEIVED");
            if (at.date() == today) {
                // Today, only the first shop has checks, two at most: the first RECEIVED, the
                // second UNSURE. The others get no entry, which the evening summary counts as
                // unchecked.
                if (shopId != shopIds().first() || ofToday > 1)
                    continue;
                status = ofToday++ == 0 ? QStringLiteral("RECEIVED") : QStringLiteral("UNSURE");
            }
            // Today's checks are dated half an hour after the sale, the older ones at 8:00 the
            // next morning.
            checks.insert(sale.value("id").toString(),
                QJsonObject { { "status", status }, { "note", QJsonValue() }, { "checkedBy", owner },
                    { "checkedAt",
                        utc(at.date() == today ? at.addSecs(1800) : QDateTime(at.date().addDays(1), QTime(8, 0))) } });
        }
    }
}

} // namespace

void seedDemoHistory(DemoApi& demo)
{
    DemoStore& store = demo.store();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QDateTime opening = dayStart(now);
    const QDate first = monthStart(today).addMonths(-4);
    const QString akwa = shopIds().first();

    // The tills of the first shop: one a day it opened, today's still open.
    QHash<QDate, QString> tillOfDay;
    QJsonArray& sessions = tills(store, akwa);
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        if (closedOnSunday(day, today))
            continue;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QJsonObject s { { "clientSessionId", id }, { "shopId", akwa },
            { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "openingFloat", day == today ? 15000 : 10000 }, { "currency", "XAF" },
            { "openedAt", utc(day == today ? opening : QDateTime(day, QTime(7, 0))) },
            { "openedByEmail", DemoApi::ownerEmail } };
        // A till without a closing time is what the rest of the demo takes for an open one, so
        // today's must not get one.
        if (day != today) {
            s.insert("closedAt", utc(QDateTime(day, QTime(19, 30))));
            s.insert("closedByEmail", DemoApi::ownerEmail);
        }
        sessions.prepend(s);
        // Sales refer to their till by this client id, not by the server's id that is also in the
        // session.
        tillOfDay.insert(day, id);
    }

    QList<PlannedSale> planned = scriptedSales(store);
    int shopNumber = 0;
    for (const QString& shopId : shopIds()) {
        ++shopNumber;
        const QList<int> pool = dailyGoods(store, shopId);
        // A name given several times is drawn more often: in the first shop the employee makes
        // three sales in six, the manager two and the owner one.
        const QStringList sellers = shopNumber == 1
            ? QStringList { "user-demo-employee", "user-demo-employee", "user-demo-employee", "user-demo-manager",
                  "user-demo-manager", "user-demo-owner" }
            : QStringList { "user-demo-manager", "user-demo-manager", "user-demo-owner" };
        QStringList regulars;
        for (const QJsonValue& c : customers(store, shopId))
            if (c.toObject().value("active").toBool(true))
                regulars.append(c.toObject().value("id").toString());
        for (QDate day = first; day <= today; day = day.addDays(1)) {
            if (closedOnSunday(day, today) || pool.isEmpty())
                continue;
            // Seven apart from one day to the next, with the shop's number added, the seeds differ
            // for each day and shop.
            Tirage tirage(quint64(day.toJulianDay()) * 7 + quint64(shopNumber));
            // From 10 to 17 sales in the first shop and 3 to 6 in the other; a Saturday adds a
            // third, rounded down, so 17 become 22.
            int count = shopNumber == 1 ? 10 + tirage.below(8) : 3 + tirage.below(4);
            if (day.dayOfWeek() == Qt::Saturday)
                count += count / 3;
            for (int i = 0; i < count; ++i) {
                // Up to 689 minutes after 7:30, that is 18:59 at the latest, before the till
                // closes at 19:30.
                const QDateTime at(day, QTime(7, 30).addSecs(60 * tirage.below(690)));
                PlannedSale sale = ordinarySale(store, shopId, pool, sellers, regulars, tirage, at);
                // The test comes after the draw on purpose: dropping a future sale earlier would
                // skip its draws and change those that follow. Seeded at 10:00 or at 15:00, the
                // day has the same morning sales.
                if (day < today || (at < now && at >= opening))
                    planned.append(sale);
            }
        }
    }
    // Each sale is put in front of its shop's list below, so they have to come oldest first for
    // the list to end up newest first. Sales of the same minute keep the order they were planned
    // in.
    std::stable_sort(
        planned.begin(), planned.end(), [](const PlannedSale& a, const PlannedSale& b) { return a.at < b.at; });

    QJsonArray users = store.list("users");
    QHash<QString, QJsonArray> made;
    for (PlannedSale& p : planned) {
        if (p.shopId == akwa && tillOfDay.contains(p.at.date()))
            p.body.insert("clientCashSessionId", tillOfDay.value(p.at.date()));
        // Each seller's id must be among the users, as the position found is used without a check.
        QJsonObject sale
            = saleFromBody(demo, p.shopId, p.body, p.at, users.at(indexOfId(users, p.sellerId)).toObject());
        if (!p.id.isEmpty())
            sale.insert("id", p.id);
        sale.insert("receivedAt", utc(p.at.addSecs(2)));
        made[p.shopId].prepend(sale);
    }
    for (const QString& shopId : shopIds())
        sales(store, shopId) = made.value(shopId);

    // Debts paid since, a refund, a cancellation.
    QJsonArray& akwaSales = sales(store, akwa);
    // Leaves the debt partly paid, whereas the next two sales are repaid in full by the amount
    // still due on each.
    changeSale(akwaSales, "sale-demo-12",
        [&](QJsonObject& s) { repay(s, "CASH", 2000, QDateTime(today.addDays(-2), QTime(10, 15))); });
    changeSale(akwaSales, "sale-demo-20", [&](QJsonObject& s) {
        repay(s, "CASH", s.value("amountDue").toDouble(), QDateTime(today.addDays(-40), QTime(9, 0)));
    });
    changeSale(akwaSales, "sale-demo-31", [&](QJsonObject& s) {
        repay(s, "MOBILE_MONEY", s.value("amountDue").toDouble(), QDateTime(today.addDays(-18), QTime(16, 0)));
    });
    // The refund is one unit at the price really paid, the discount being spread over the goods:
    // for a unit price of 1500, a subtotal of 4000 and a total of 3800, it is 1500 × 0.95 = 1425.
    // If the shop was closed two days ago, there is no refund.
    changeSale(akwaSales, firstSaleOn(akwaSales, today.addDays(-2), 9), [&](QJsonObject& s) {
        const QJsonObject item = s.value("items").toArray().first().toObject();
        const double subtotal = s.value("subtotal").toDouble();
        const double factor = subtotal > 0 ? s.value("totalAmount").toDouble() / subtotal : 0;
        s.insert("returns",
            QJsonArray { QJsonObject { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
                { "outcome", "REFUND" }, { "amount", std::round(item.value("unitPrice").toDouble() * factor) },
                { "note", "Emballage abîmé" },
                { "items",
                    QJsonArray { QJsonObject {
                        { "productId", item.value("productId") }, { "quantity", 1 }, { "damaged", true } } } },
                { "recordedAt", utc(localTime(s.value("createdAt")).addSecs(3 * 3600)) } } });
    });
    // Cancelled twenty minutes after it was made, hence on the same day. On a Monday, yesterday
    // had no sales and nothing is cancelled.
    changeSale(akwaSales, firstSaleOn(akwaSales, today.addDays(-1), 11), [&](QJsonObject& s) {
        s.insert("cancelled", true);
        s.insert("cancelledAt", utc(localTime(s.value("createdAt")).addSecs(1200)));
        s.insert("cancelledByUserId", "user-demo-manager");
        s.insert("cancelledByUserEmail", "brice@zelvora.test");
    });
    seedMobileMoneyChecks(demo, today);

    // The stock history of the last three weeks holds each sale's lines; every balance is then worked back from
    // what the shelves hold now.
    for (const QString& shopId : shopIds()) {
        for (const QJsonValue& value : sales(store, shopId)) {
            const QJsonObject sale = value.toObject();
            const QDateTime at = localTime(sale.value("createdAt"));
            // The sales are newest first, so the first one too old ends the loop. Today and the 20
            // days before it make the three weeks.
            if (at.daysTo(now) > 20)
                break;
            const QJsonObject seller = users.at(indexOfId(users, sale.value("createdByUserId").toString())).toObject();
            // A sale takes goods off the shelf, hence the minus sign; a cancelled one keeps this
            // movement and gets a second that brings the goods back at the time of the
            // cancellation.
            for (const QJsonValue& item : sale.value("items").toArray())
                notePastStockMovement(store, shopId, item.toObject(), QStringLiteral("SALE"),
                    -item.toObject().value("quantity").toDouble(), at, seller, { { "saleId", sale.value("id") } });
            if (sale.value("cancelled").toBool())
                for (const QJsonValue& item : sale.value("items").toArray())
                    notePastStockMovement(store, shopId, item.toObject(), QStringLiteral("SALE_CANCELLED"),
                        item.toObject().value("quantity").toDouble(), localTime(sale.value("cancelledAt")), seller,
                        { { "saleId", sale.value("id") } });
        }
        // Called once the shop's movements are all noted, since one added later would put the
        // balances out.
        rebalanceStockMovements(store, shopId);
    }

    // What was counted at each closing: what the drawer should have held, give or take a few coins.
    for (int i = 0; i < sessions.size(); ++i) {
        QJsonObject s = sessions[i].toObject();
        if (!s.value("closedAt").isString())
            continue;
        const int day = localDay(s.value("openedAt")).day();
        // The gap depends on the day of the month, so it is the same on each run: 1500 short on
        // the 3rd, 14th and 25th, 500 short on the 2nd, 9th, 16th, 23rd and 30th, 1000 over on the
        // 5th, 18th and 31st, nothing otherwise. With the evening summary's default threshold of
        // 1000, the days at 500 raise no alert.
        const double gap = day % 11 == 3 ? -1500 : day % 7 == 2 ? -500 : day % 13 == 5 ? 1000 : 0;
        s.insert("countedCash", withTillReport(store, s).value("expectedCash").toDouble() + gap);
        sessions[i] = s;
    }
}
