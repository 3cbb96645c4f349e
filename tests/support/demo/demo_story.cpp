/*
 * Prices sales, moves stock and works out the figures of the demo shops from the JSON lists kept
 * in the DemoStore. saleFromBody fixes prices and costs on the lines of a sale, and the margins
 * are later computed from those lines rather than from the catalogue. It neither stores the sale
 * nor takes the goods out of stock: the caller has to do both. The reports go through the records
 * again at each call and cache nothing, so a change to a record shows in the next figure. Instants
 * are kept as UTC text, while periods are compared in local days.
 */
#include "demo/demo_story.h"

#include "demo_api.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>

namespace demo_story {

namespace {

const QStringList kMethodOrder { QStringLiteral("CASH"), QStringLiteral("MOBILE_MONEY"), QStringLiteral("ORANGE_MONEY"),
    QStringLiteral("CARD"), QStringLiteral("CREDIT"), QStringLiteral("LAYAWAY") };

// Rounds to two decimals, halves away from zero, so that the binary residue of long sums does not
// reach the records: 0.1 + 0.2 is stored as 0.3.
double centimes(double amount)
{
    return std::round(amount * 100) / 100;
}

// An unknown shop gives an empty object, so the callers' own defaults apply to its settings and
// its name is empty.
QJsonObject shopOfStory(DemoApi& demo, const QString& shopId)
{
    const QJsonArray shops = demo.shops();
    const qsizetype i = indexOfId(shops, shopId);
    return i < 0 ? QJsonObject() : shops.at(i).toObject();
}

// The payments of a list by method, in the order of the payment methods (others after, as met).
QList<QPair<QString, double>> orderedByMethod(const QHash<QString, double>& amounts, const QStringList& met)
{
    QList<QPair<QString, double>> ordered;
    for (const QString& method : kMethodOrder)
        if (amounts.contains(method))
            ordered.append({ method, amounts.value(method) });
    // The hash has no order of its own, so methods outside the fixed list follow the order of met.
    // The callers add a method to met once, which keeps it from appearing twice here.
    for (const QString& method : met)
        if (!kMethodOrder.contains(method))
            ordered.append({ method, amounts.value(method) });
    return ordered;
}

// Both ends belong to the period. A missing or unreadable date is invalid and falls in no period,
// so such a record stays out of the figures.
bool between(const QDate& day, const QDate& from, const QDate& to)
{
    return day.isValid() && day >= from && day <= to;
}

bool anythingLeftToReturn(const QJsonObject& sale)
{
    // An article can come back in several returns, so the quantities are added up before they are
    // compared with the lines: of 3 sold, returns of 1 and 1 leave 3 > 2, hence something to
    // return. The 1e-9 absorbs rounding residue of fractional quantities, which would otherwise
    // look like goods still out.
    QHash<QString, double> returned;
    for (const QJsonValue& r : sale.value("returns").toArray())
        for (const QJsonValue& item : r.toObject().value("items").toArray())
            returned[articleOf(item.toObject())] += item.toObject().value("quantity").toDouble();
    for (const QJsonValue& item : sale.value("items").toArray())
        if (item.toObject().value("quantity").toDouble() > returned.value(articleOf(item.toObject())) + 1e-9)
            return true;
    return false;
}

} // namespace

// The text has whole seconds, so two events within one second compare as equal when read back.
// Code that orders records or tests a time span has to allow for such ties.
QString utc(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODate);
}

// A missing or non-text value gives an invalid time, and its date is invalid too. Callers test
// isValid() or go through between(), which refuses it.
QDateTime localTime(const QJsonValue& text)
{
    return QDateTime::fromString(text.toString(), Qt::ISODate).toLocalTime();
}

// The day is taken after the conversion to local time, since the UTC day can differ: at UTC+1, a
// sale stored at 23:30 UTC on the 31st belongs to the 1st.
QDate localDay(const QJsonValue& text)
{
    return localTime(text).date();
}

QString isoDay(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

QDate monthStart(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate monthEnd(const QDate& day)
{
    // Stepping back from the first of the next month gives the right length for each month: 10
    // February 2026 leads to 1 March, then to 28 February.
    return monthStart(day).addMonths(1).addDays(-1);
}

const QStringList& shopIds()
{
    static const QStringList ids { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") };
    return ids;
}

QString shopName(DemoApi& demo, const QString& shopId)
{
    return shopOfStory(demo, shopId).value("name").toString();
}

QDateTime dayStart(const QDateTime& now)
{
    const QDateTime seven(now.date(), QTime(7, 0));
    // The start is 7:00 once it is at least half an hour past; before 7:30 it is half an hour ago,
    // so the result always lies at least 30 minutes before now. At 7:10 it gives 6:40, at 9:00 it
    // gives 7:00.
    return now >= seven.addSecs(1800) ? seven : now.addSecs(-1800);
}

QJsonArray& ShopRecords::operator()(DemoStore& store, const QString& shopId) const
{
    // Each kind of record has one list per shop, under the name "kind/shopId". The reference leads
    // into the store itself, so changes made through it are kept, and the first use of a name
    // makes an empty list.
    return store.list(QLatin1String(kind) + QLatin1Char('/') + shopId);
}

// Identifies what was sold down to its variant or part. Missing ids become empty text but keep
// their separators, so variant "a" of a product ("p|a|") is not taken for its part "a" ("p||a").
// Returns are matched to sale lines by this key.
QString articleOf(const QJsonObject& item)
{
    return item.value("productId").toString() + QLatin1Char('|') + item.value("variantId").toString() + QLatin1Char('|')
        + item.value("partId").toString();
}

qsizetype indexOfId(const QJsonArray& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value("id").toString() == id)
            return i;
    return -1;
}

// Finds the price in steps, a later one replacing the earlier: the product's sale price, then the
// variant's or part's, then the wholesale price, then a price given on the line. At 500 each, or
// 450 from 10 units, 9 units are priced at 500 and 12 at 450; a line with its own price of 400
// goes at 400. An unknown product, variant or part gives a result that is not known, which callers
// must test before using the price.
PricedItem priceOf(DemoStore& store, const QString& shopId, const QJsonObject& item)
{
    PricedItem priced;
    const QJsonArray& catalogue = products(store, shopId);
    const qsizetype p = indexOfId(catalogue, item.value("productId").toString());
    if (p < 0)
        return priced;
    const QJsonObject product = catalogue.at(p).toObject();
    priced.known = true;
    priced.productName = product.value("name").toString();
    priced.category = product.value("category").toString();
    priced.unit = product.value("unitOfMeasure").toString(QStringLiteral("PIECE"));
    priced.unitPrice = product.value("salePrice").toDouble();
    priced.service = product.value("isService").toBool();
    // The cost stays unset when the product has no purchase price, which keeps an unknown cost
    // apart from a cost of zero. salesFigures lists the products sold without one.
    if (product.value("purchasePrice").isDouble())
        priced.unitCost = product.value("purchasePrice").toDouble();
    const QString variantId = item.value("variantId").toString();
    const QString partId = item.value("partId").toString();
    if (!variantId.isEmpty()) {
        const qsizetype v = indexOfId(variants(store, shopId), variantId);
        // A fresh result is returned because priced is already marked as known by the product
        // found above.
        if (v < 0)
            return {};
        const QJsonObject variant = variants(store, shopId).at(v).toObject();
        priced.unitPrice = variant.value("salePrice").toDouble(priced.unitPrice);
        QStringList label { variant.value("axis1Value").toString() };
        if (variant.value("axis2Value").isString())
            label << variant.value("axis2Value").toString();
        priced.variantLabel = label.join(QStringLiteral(" / "));
    } else if (!partId.isEmpty()) {
        const QJsonArray parts = product.value("parts").toArray();
        const qsizetype m = indexOfId(parts, partId);
        if (m < 0)
            return {};
        const QJsonObject part = parts.at(m).toObject();
        priced.productName = part.value("name").toString();
        priced.unitPrice = part.value("salePrice").toDouble();
        const double perUnit = part.value("quantityPerUnit").toDouble(1);
        // A part carries its share of the product's purchase price: a product bought at 6 000 with
        // 4 such parts per unit gives 1 500 a part. The test on perUnit keeps the division away
        // from zero.
        if (priced.unitCost && perUnit > 0)
            priced.unitCost = *priced.unitCost / perUnit;
    }
    // From the product's wholesale quantity on, every unit goes at its wholesale price.
    const QJsonValue wholesale = product.value("wholesalePrice");
    const QJsonValue wholesaleFrom = product.value("wholesaleMinQuantity");
    if (wholesale.isDouble() && wholesaleFrom.isDouble()
        && item.value("quantity").toDouble() >= wholesaleFrom.toDouble())
        priced.unitPrice = wholesale.toDouble();
    // A free-price line is sold at the price typed at the counter.
    if (item.value("unitPrice").isDouble())
        priced.unitPrice = item.value("unitPrice").toDouble();
    return priced;
}

// Adds a signed change to the count that holds the item's stock: positive for goods coming in,
// negative for goods going out. A variant or a part has its own count, a service has none, a
// composed product passes the change to its parts, and another product uses its own count and
// possibly its batches. The result is not held at zero, so selling more than there is leaves a
// negative count. An unknown product or a zero change does nothing.
void moveStock(DemoStore& store, const QString& shopId, const QJsonObject& item, double change)
{
    QJsonArray& catalogue = products(store, shopId);
    const qsizetype p = indexOfId(catalogue, item.value("productId").toString());
    if (p < 0 || change == 0)
        return;
    // Objects read from a QJsonArray are copies, so each branch has to write its changed object
    // back into the list, or the change is lost.
    QJsonObject product = catalogue.at(p).toObject();
    const QString variantId = item.value("variantId").toString();
    const QString partId = item.value("partId").toString();
    if (!variantId.isEmpty()) {
        QJsonArray& list = variants(store, shopId);
        const qsizetype v = indexOfId(list, variantId);
        if (v >= 0) {
            QJsonObject variant = list.at(v).toObject();
            variant.insert("currentStock", variant.value("currentStock").toDouble() + change);
            list[v] = variant;
        }
        return;
    }
    if (!partId.isEmpty()) {
        QJsonArray parts = product.value("parts").toArray();
        const qsizetype m = indexOfId(parts, partId);
        if (m >= 0) {
            QJsonObject part = parts.at(m).toObject();
            part.insert("currentStock", part.value("currentStock").toDouble() + change);
            parts[m] = part;
            // The parts are nested in the product, so two copies have to be put back: the array
            // into the product, then the product into the catalogue.
            product.insert("parts", parts);
            catalogue[p] = product;
        }
        return;
    }
    if (product.value("isService").toBool())
        return;
    if (product.value("composed").toBool()) {
        // A composed product's stock is its parts': a whole unit sold or received moves each part by its
        // quantity per unit, as the device's own count does.
        QJsonArray parts = product.value("parts").toArray();
        for (qsizetype m = 0; m < parts.size(); ++m) {
            QJsonObject part = parts.at(m).toObject();
            // With 4 of this part per unit, a sale of 2 units (change -2) takes 8 from the part's
            // count.
            part.insert("currentStock",
                part.value("currentStock").toDouble() + change * part.value("quantityPerUnit").toDouble());
            parts[m] = part;
        }
        product.insert("parts", parts);
        catalogue[p] = product;
        return;
    }
    product.insert("currentStock", product.value("currentStock").toDouble() + change);
    catalogue[p] = product;
    if (!product.value("tracksBatches").toBool())
        return;
    // Dated stock leaves from the batch that expires first, and comes back to the last one.
    QJsonArray& dated = batches(store, shopId);
    // The positions are sorted instead of the batches, so that the quantities below are written
    // back to the right places while the list keeps its order. The expiry dates are compared as
    // text, which follows the calendar for yyyy-MM-dd dates; a batch without a date sorts first.
    QList<qsizetype> order;
    for (qsizetype b = 0; b < dated.size(); ++b)
        if (dated.at(b).toObject().value("productId") == product.value("id"))
            order.append(b);
    std::sort(order.begin(), order.end(), [&dated](qsizetype a, qsizetype b) {
        return dated.at(a).toObject().value("expiryDate").toString()
            < dated.at(b).toObject().value("expiryDate").toString();
    });
    if (change > 0 && !order.isEmpty())
        order = { order.last() };
    // Outgoing stock empties one batch before touching the next. With -5 and batches of 3 and 4,
    // the first gives 3 and left becomes -2, then the second gives 2 and keeps 2. If the batches
    // hold less than is asked, they stop at zero, although the product's own count above has taken
    // the whole change. Incoming stock goes whole into the one batch kept in order.
    double left = change;
    for (qsizetype b : std::as_const(order)) {
        QJsonObject batch = dated.at(b).toObject();
        const double quantity = batch.value("quantity").toDouble();
        const double taken = change > 0 ? left : std::max(left, -quantity);
        batch.insert("quantity", quantity + taken);
        dated[b] = batch;
        left -= taken;
        if (std::abs(left) < 1e-9)
            break;
    }
}

// Adds a movement to the history without touching the stock, for events placed in the past. Its
// balance stays at 0 until rebalanceStockMovements has run, so call that once the past movements
// are noted. Items with a variant or a part have no movement here and give an empty object, before
// a number is drawn from the sequence.
QJsonObject notePastStockMovement(DemoStore& store, const QString& shopId, const QJsonObject& item, const QString& type,
    double change, const QDateTime& at, const QJsonObject& by, const QJsonObject& extra)
{
    if (item.value("variantId").isString() || item.value("partId").isString())
        return {};
    const QString productId = item.value("productId").toString();
    const QJsonArray& catalogue = products(store, shopId);
    const qsizetype p = indexOfId(catalogue, productId);
    QJsonObject m { { "id", QStringLiteral("mvt-demo-%1").arg(store.next("stock-movement")) }, { "shopId", shopId },
        { "productId", productId }, { "type", type }, { "quantityChange", change }, { "balanceAfter", 0 },
        { "recordedAt", utc(at) }, { "recordedByUserId", by.value("id") } };
    if (by.value("email").isString())
        m.insert("recordedByUserEmail", by.value("email"));
    // Without a name the device names it from its catalogue.
    if (p >= 0)
        m.insert("productName", catalogue.at(p).toObject().value("name"));
    // The extra keys go in last, so they replace a standard key of the same name.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        m.insert(it.key(), it.value());
    // New movements go to the front. noteStockMovement depends on this twice: to find a product's
    // last balance and to complete the movement it has just added.
    stockMovements(store, shopId).prepend(m);
    return m;
}

// Moves the stock and records the movement with the balance it leaves. For a variant or a part the
// stock does move, but the result is empty and the history unchanged, so an empty result does not
// mean that nothing happened.
QJsonObject noteStockMovement(DemoStore& store, const QString& shopId, const QJsonObject& item, const QString& type,
    double change, const QDateTime& at, const QJsonObject& by, const QJsonObject& extra)
{
    const QString productId = item.value("productId").toString();
    QJsonArray& history = stockMovements(store, shopId);
    // A product no longer in the catalogue goes on from its last balance.
    double balance = change;
    // The first match from the front is the product's latest movement, so the search stops there.
    // With a last balance of 8 and a change of -3, the balance would be 5.
    for (const QJsonValue& m : std::as_const(history))
        if (m.toObject().value("productId").toString() == productId) {
            balance += m.toObject().value("balanceAfter").toDouble();
            break;
        }
    // The stock has to move before the balance is read from the catalogue below, as the balance is
    // the count after the movement.
    moveStock(store, shopId, item, change);
    QJsonObject m = notePastStockMovement(store, shopId, item, type, change, at, by, extra);
    if (m.isEmpty())
        return m;
    const qsizetype p = indexOfId(products(store, shopId), productId);
    m.insert(
        "balanceAfter", p >= 0 ? products(store, shopId).at(p).toObject().value("currentStock").toDouble() : balance);
    // The movement was stored with balance 0, and m is a copy, so the completed one replaces it at
    // the front, where it was just added.
    history[0] = m;
    return m;
}

// Recomputes the balances backwards from the stock as it is now, since the current count is the
// known end point. With 10 in stock and the movements -2 (newest) and +5 before it, the balances
// are 10 and 12, which means 7 before both. Run it after adding past movements, whose place in
// time need not be the front of the list. A product missing from the catalogue is counted back
// from 0.
void rebalanceStockMovements(DemoStore& store, const QString& shopId)
{
    QJsonArray& history = stockMovements(store, shopId);
    QList<QJsonObject> ordered;
    for (const QJsonValue& m : std::as_const(history))
        ordered.append(m.toObject());
    // The stable sort leaves movements of the same second in the order they had, so their balances
    // still follow one another.
    std::stable_sort(ordered.begin(), ordered.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return localTime(a.value("recordedAt")) > localTime(b.value("recordedAt"));
    });
    QHash<QString, double> balance;
    const QJsonArray& catalogue = products(store, shopId);
    for (const QJsonValue& p : catalogue)
        balance.insert(p.toObject().value("id").toString(), p.toObject().value("currentStock").toDouble());
    history = QJsonArray();
    for (QJsonObject& m : ordered) {
        const QString productId = m.value("productId").toString();
        m.insert("balanceAfter", balance.value(productId));
        // The balance before this movement is the balance after the next older one of the same
        // product.
        balance[productId] -= m.value("quantityChange").toDouble();
        history.append(m);
    }
}

// Builds the sale record from the device's request, with prices taken from the catalogue by
// priceOf. One unknown article makes the whole result empty, and this happens before the sale
// number is drawn, so a refused sale leaves no gap in the numbering. The payments are kept as
// sent, even when they do not add up to the total.
QJsonObject saleFromBody(DemoApi& demo, const QString& shopId, const QJsonObject& body, const QDateTime& createdAt,
    const QJsonObject& seller)
{
    DemoStore& store = demo.store();
    QJsonArray items;
    double subtotal = 0;
    for (const QJsonValue& value : body.value("items").toArray()) {
        QJsonObject line = value.toObject();
        const PricedItem priced = priceOf(store, shopId, line);
        if (!priced.known)
            return {};
        line.insert("unitPrice", priced.unitPrice);
        line.insert("productName", priced.productName);
        line.insert("category", priced.category);
        if (!priced.variantLabel.isEmpty())
            line.insert("variantLabel", priced.variantLabel);
        // Kept for the margins; the application reads no such key.
        if (priced.unitCost)
            line.insert("unitCost", *priced.unitCost);
        subtotal += priced.unitPrice * line.value("quantity").toDouble();
        items.append(line);
    }
    subtotal = centimes(subtotal);
    const QJsonObject discount = body.value("discount").toObject();
    const QString type = discount.value("type").toString(QStringLiteral("NONE"));
    const double value = discount.value("value").toDouble();
    // The discount is kept between zero and the subtotal. On 12 000, a PERCENTAGE of 10 gives 1
    // 200 and a total of 10 800; a FIXED discount of 15 000 is cut to 12 000 and gives a total of
    // 0. Another type gives no discount.
    const double discountAmount
        = centimes(type == QLatin1String("PERCENTAGE") ? subtotal * std::clamp(value, 0.0, 100.0) / 100
                : type == QLatin1String("FIXED")       ? std::clamp(value, 0.0, subtotal)
                                                       : 0);
    const double total = std::max(subtotal - discountAmount, 0.0);
    double credit = 0, paid = 0, cash = 0;
    for (const QJsonValue& payment : body.value("payments").toArray()) {
        const QJsonObject p = payment.toObject();
        paid += p.value("amount").toDouble();
        if (p.value("method") == QLatin1String("CREDIT"))
            credit += p.value("amount").toDouble();
        if (p.value("method") == QLatin1String("CASH"))
            cash += p.value("amount").toDouble();
    }
    // What is due starts as the part paid by CREDIT, and less than half a centime counts as
    // settled. createdAt is given by the caller, while receivedAt is the server's clock, so the
    // two can differ. The document number is padded to five digits: 42 becomes V-00042.
    QJsonObject sale { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "shopId", shopId },
        { "clientSaleId", body.value("clientSaleId") }, { "subtotal", subtotal }, { "discountType", type },
        { "discountValue", value }, { "discountAmount", discountAmount }, { "payments", body.value("payments") },
        { "totalAmount", total }, { "currency", "XAF" }, { "items", items }, { "creditAmount", credit },
        { "amountDue", credit }, { "settled", credit <= 0.005 },
        { "documentNumber", QStringLiteral("V-%1").arg(store.next("sale-number"), 5, 10, QLatin1Char('0')) },
        { "createdAt", utc(createdAt) }, { "receivedAt", utc(QDateTime::currentDateTime()) },
        { "createdByUserId", seller.value("id") } };
    if (seller.value("email").isString())
        sale.insert("createdByUserEmail", seller.value("email"));
    // The server prices the lines: what the payments miss or pass is shown as its adjustment.
    if (std::abs(paid - total) > 0.5)
        sale.insert("priceAdjustment", centimes(total - paid));
    // Optional keys are copied when present, so an absent one stays absent in the sale instead of
    // becoming a null.
    for (const char* key : { "customerId", "dueDate", "clientCashSessionId", "cashReceived" })
        if (body.contains(QLatin1String(key)))
            sale.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // The change is reckoned on the cash part alone, not on the total: 10 000 handed over for a
    // cash payment of 8 500 gives 1 500, whatever was paid by other means.
    if (body.value("cashReceived").isDouble() && cash > 0)
        sale.insert("changeGiven", std::max(0.0, centimes(body.value("cashReceived").toDouble() - cash)));
    const QString customerId = body.value("customerId").toString();
    if (!customerId.isEmpty()) {
        const QJsonArray& known = customers(store, shopId);
        const qsizetype c = indexOfId(known, customerId);
        if (c >= 0) {
            // Name and phone are copied as they stand at the sale; an unknown customer leaves just
            // the id.
            sale.insert("customerName", known.at(c).toObject().value("name"));
            sale.insert("customerPhone", known.at(c).toObject().value("phone"));
        }
    }
    return sale;
}

// A cancelled sale owes nothing, whatever its stored amountDue says. Read the debt through this
// function rather than from the key.
double amountDueOf(const QJsonObject& sale)
{
    return sale.value("cancelled").toBool() ? 0 : sale.value("amountDue").toDouble();
}

// Completes a copy of the stored sale with what depends on the clock, the shop's settings and the
// returns. These flags go stale with time, so they are computed when the sale is served. A sale
// due today is not yet overdue; it is from tomorrow on.
QJsonObject servedSale(DemoApi& demo, const QJsonObject& stored)
{
    QJsonObject sale = stored;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime createdAt = localTime(sale.value("createdAt"));
    const QJsonObject shop = shopOfStory(demo, sale.value("shopId").toString());
    const double due = amountDueOf(sale);
    const QDate dueDate = QDate::fromString(sale.value("dueDate").toString(), Qt::ISODate);
    sale.insert("amountDue", due);
    sale.insert("settled", due <= 0.005);
    sale.insert("overdue", due > 0.005 && dueDate.isValid() && dueDate < now.date());
    const QJsonArray returns = sale.value("returns").toArray();
    if (!returns.isEmpty()) {
        double returned = 0;
        for (const QJsonValue& r : returns)
            returned += r.toObject().value("amount").toDouble();
        sale.insert("netTotalAmount", centimes(sale.value("totalAmount").toDouble() - returned));
    }
    const bool cancelled = sale.value("cancelled").toBool();
    const qint64 age = createdAt.secsTo(now);
    // The windows run in seconds from the creation, not in calendar days: with a window of 1 day,
    // a sale of Monday 15:00 can be cancelled until Tuesday 15:00. A sale with a return can no
    // longer be cancelled. Without a setting in the shop, 1 day applies to cancelling and 7 days
    // to returning.
    sale.insert("cancellable",
        !cancelled && returns.isEmpty() && age <= 86400LL * shop.value("saleCancellationWindowDays").toInt(1));
    sale.insert("returnable",
        !cancelled && age <= 86400LL * shop.value("saleReturnWindowDays").toInt(7) && anythingLeftToReturn(sale));
    return sale;
}

// Recomputes the report of a till session from the shop's records and returns a completed copy.
// Sales are attached by session id, or by time when they name none; other cash movements are
// attached by the time they were recorded. A session without closedAt has no upper limit and takes
// in what happens up to now.
QJsonObject withTillReport(DemoStore& store, const QJsonObject& session)
{
    QJsonObject s = session;
    const QString shopId = s.value("shopId").toString();
    const QString sessionId = s.value("clientSessionId").toString();
    const QDateTime opened = localTime(s.value("openedAt"));
    const bool closed = s.value("closedAt").isString();
    const QDateTime closedAt = localTime(s.value("closedAt"));
    const auto inSpan = [&](const QJsonValue& at) {
        const QDateTime t = localTime(at);
        // What happened in the second of the closing is the closed till's.
        return t.isValid() && t >= opened && (!closed || t <= closedAt);
    };
    int count = 0;
    QHash<QString, double> byMethod;
    QStringList met;
    double cashSales = 0, repayments = 0, refunds = 0;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        const QString tillOfSale = sale.value("clientCashSessionId").toString();
        if (!sale.value("cancelled").toBool()
            && (tillOfSale == sessionId || (tillOfSale.isEmpty() && inSpan(sale.value("createdAt"))))) {
            // A sale that names another session is left out even if it falls in this one's hours,
            // so no sale is counted in two tills with different ids.
            ++count;
            for (const QJsonValue& payment : sale.value("payments").toArray()) {
                const QString method = payment.toObject().value("method").toString();
                const double amount = payment.toObject().value("amount").toDouble();
                // Only money taken goes in the drawer's report: not the part on credit, nor what the layaway's
                // instalments had already brought in.
                if (method == QLatin1String("CREDIT") || method == QLatin1String("LAYAWAY"))
                    continue;
                if (!met.contains(method))
                    met.append(method);
                byMethod[method] += amount;
                if (method == QLatin1String("CASH"))
                    cashSales += amount;
            }
        }
        // Few sales were paid back or returned: the others are passed over at once.
        if (sale.contains(QLatin1String("creditRepayments")))
            for (const QJsonValue& r : sale.value("creditRepayments").toArray())
                if (r.toObject().value("method") == QLatin1String("CASH") && inSpan(r.toObject().value("recordedAt")))
                    repayments += r.toObject().value("amount").toDouble();
        // This stands outside the test on the sale's session: a refund leaves the drawer that is
        // open when it is recorded, even for a sale made in an earlier session. Returns with
        // another outcome than REFUND take no cash out.
        if (sale.contains(QLatin1String("returns")))
            for (const QJsonValue& r : sale.value("returns").toArray())
                if (r.toObject().value("outcome") == QLatin1String("REFUND")
                    && inSpan(r.toObject().value("recordedAt")))
                    refunds += r.toObject().value("amount").toDouble();
    }
    double spent = 0;
    for (const QJsonValue& value : expenses(store, shopId)) {
        const QJsonObject e = value.toObject();
        if (!e.value("cancelled").toBool() && e.value("paymentMethod") == QLatin1String("CASH")
            && inSpan(e.value("recordedAt")))
            spent += e.value("amount").toDouble();
    }
    // Cash instalments count on the day they are paid. The LAYAWAY payment of the final sale is
    // skipped above for this reason, or the same money would be counted twice.
    double layawayIn = 0;
    for (const QJsonValue& value : layaways(store, shopId))
        for (const QJsonValue& p : value.toObject().value("payments").toArray())
            if (p.toObject().value("method") == QLatin1String("CASH") && inSpan(p.toObject().value("recordedAt")))
                layawayIn += p.toObject().value("amount").toDouble();
    double suppliersPaid = 0;
    for (const QJsonValue& value : supplierInvoices(store, shopId))
        for (const QJsonValue& p : value.toObject().value("payments").toArray())
            if (p.toObject().value("method") == QLatin1String("CASH") && inSpan(p.toObject().value("recordedAt")))
                suppliersPaid += p.toObject().value("amount").toDouble();
    // Savings matter here if they went through the till. A WITHDRAWAL brings money back into the
    // drawer, and another direction takes it out.
    double savedOut = 0, savedBack = 0;
    for (const QJsonValue& value : savings(store, shopId)) {
        const QJsonObject m = value.toObject();
        if (m.value("cancelled").toBool() || !m.value("fromTill").toBool() || !inSpan(m.value("recordedAt")))
            continue;
        (m.value("direction") == QLatin1String("WITHDRAWAL") ? savedBack : savedOut) += m.value("amount").toDouble();
    }
    QJsonObject revenue;
    for (const auto& [method, amount] : orderedByMethod(byMethod, met))
        revenue.insert(method, centimes(amount));
    // Example: a float of 20 000, cash sales of 50 000 and repayments of 5 000, less refunds of 2
    // 000 and expenses of 3 000, give 70 000 expected.
    const double expected = centimes(s.value("openingFloat").toDouble() + cashSales + repayments + layawayIn + savedBack
        - refunds - spent - suppliersPaid - savedOut);
    s.insert("salesCount", count);
    s.insert("revenueByPaymentMethod", revenue);
    s.insert("cashSales", centimes(cashSales));
    s.insert("cashCreditRepayments", centimes(repayments));
    s.insert("cashRefunds", centimes(refunds));
    s.insert("cashExpenses", centimes(spent));
    s.insert("cashLayawayPayments", centimes(layawayIn));
    s.insert("cashSupplierPayments", centimes(suppliersPaid));
    s.insert("cashSavingsContributions", centimes(savedOut));
    s.insert("cashSavingsWithdrawals", centimes(savedBack));
    s.insert("expectedCash", expected);
    // A negative discrepancy is missing cash: 69 500 counted against 70 000 expected gives -500.
    // Without a count the key is not set here.
    if (s.value("countedCash").isDouble())
        s.insert("discrepancy", centimes(s.value("countedCash").toDouble() - expected));
    return s;
}

// The total covers returns of whatever outcome, so it can be more than refunded and credited
// together.
QJsonObject SalesFigures::returnsJson() const
{
    return { { "refunded", refunded }, { "credited", credited }, { "total", returnsTotal }, { "count", returnsCount } };
}

// A day on which goods were just returned also has an entry, with no sales, so the entries cannot
// simply be counted.
int SalesFigures::sellingDays() const
{
    return int(std::count_if(days.cbegin(), days.cend(), [](const DaySold& d) { return d.sales > 0; }));
}

// Gathers a period's figures in one pass over the shop's sales, by product, seller, day and
// payment method. A sale counts on its creation day and a return on its own day, so the period of
// one says nothing about the other. Revenue can be negative on a day with more returned than sold.
SalesFigures salesFigures(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to)
{
    SalesFigures f;
    QHash<QString, double> byMethod;
    QStringList met;
    const QJsonArray& catalogue = products(store, shopId);
    const auto soldOf = [&](const QJsonObject& item) -> ProductSold& {
        const QString productId = item.value("productId").toString();
        ProductSold& sold = f.products[productId];
        // An empty name marks an entry just made. The name comes from the catalogue, or from the
        // sale line once the product has left it. Services get the unit SERVICE, which the code
        // below uses to recognise them.
        if (sold.name.isEmpty()) {
            const qsizetype p = indexOfId(catalogue, productId);
            const QJsonObject product = p < 0 ? QJsonObject() : catalogue.at(p).toObject();
            sold.name = product.value("name").toString(item.value("productName").toString());
            sold.unit = product.value("unitOfMeasure").toString(QStringLiteral("PIECE"));
            if (product.value("isService").toBool())
                sold.unit = QStringLiteral("SERVICE");
        }
        return sold;
    };
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        const QString seller = sale.value("createdByUserId").toString();
        const bool cancelled = sale.value("cancelled").toBool();
        const double subtotal = sale.value("subtotal").toDouble();
        // Spreads the discount of the sale over its lines in proportion. A sale of 1 000 sold at
        // 900 has a factor of 0.9, so a line of 400 counts for 360. A subtotal of zero gives 0
        // rather than a division by zero.
        const double factor = subtotal > 0 ? sale.value("totalAmount").toDouble() / subtotal : 0;
        QHash<QString, double> unitCosts;
        // The costs come from the lines of the sale, so a later change of purchase price does not
        // alter past margins. A line without a cost counts as 0.
        for (const QJsonValue& i : sale.value("items").toArray())
            unitCosts.insert(articleOf(i.toObject()), i.toObject().value("unitCost").toDouble());
        // Returns are handled before the sale's own day is tested, because a return within the
        // period can belong to a sale made before it. Moving this loop below that test would lose
        // those returns.
        for (const QJsonValue& r : sale.value("returns").toArray()) {
            const QJsonObject back = r.toObject();
            const QDate returnDay = localDay(back.value("recordedAt"));
            if (cancelled || !between(returnDay, from, to))
                continue;
            const double amount = back.value("amount").toDouble();
            ++f.returnsCount;
            f.returnsTotal += amount;
            if (back.value("outcome") == QLatin1String("REFUND"))
                f.refunded += amount;
            else if (back.value("outcome") == QLatin1String("CREDIT"))
                f.credited += amount;
            // A return comes off the sales of the day it is recorded, and of the seller of the sale; what goes
            // back on the shelf is no longer a cost.
            f.revenue -= amount;
            f.days[returnDay].revenue -= amount;
            SellerSold& by = f.sellers[seller];
            by.returned += amount;
            double restockedCost = 0;
            for (const QJsonValue& i : back.value("items").toArray()) {
                const QJsonObject item = i.toObject();
                const double quantity = item.value("quantity").toDouble();
                const QString article = articleOf(item);
                // Damaged goods are not sellable again, so their cost stays. For one article sold
                // at 900 and bought at 600, a return to the shelf lowers the margin by 300, a
                // damaged one by the full 900.
                const double cost = item.value("damaged").toBool() ? 0 : unitCosts.value(article) * quantity;
                restockedCost += cost;
                double unitPrice = 0;
                for (const QJsonValue& line : sale.value("items").toArray())
                    if (articleOf(line.toObject()) == article)
                        unitPrice = line.toObject().value("unitPrice").toDouble();
                // The same price and factor as on the sale are used, so returning a whole line
                // takes off exactly the revenue that line had brought.
                const double revenue = unitPrice * quantity * factor;
                ProductSold& sold = soldOf(item);
                sold.quantity -= quantity;
                sold.revenue -= revenue;
                sold.margin -= revenue - cost;
                if (sold.unit == QLatin1String("SERVICE"))
                    f.servicesRevenue -= revenue;
            }
            f.cost -= restockedCost;
            by.margin -= amount - restockedCost;
        }
        const QDate day = localDay(sale.value("createdAt"));
        if (!between(day, from, to))
            continue;
        const double total = sale.value("totalAmount").toDouble();
        // Cancelled sales are counted apart, on the day of the sale, and add nothing to revenue,
        // costs or payments.
        if (cancelled) {
            ++f.cancellations;
            f.cancelledTotal += total;
            continue;
        }
        ++f.salesCount;
        f.revenue += total;
        // salesTotal keeps the sales as made, while revenue also has the returns of the period
        // taken off.
        f.salesTotal += total;
        f.discounts += sale.value("discountAmount").toDouble();
        f.creditGranted += sale.value("creditAmount").toDouble();
        double saleCost = 0;
        for (const QJsonValue& i : sale.value("items").toArray()) {
            const QJsonObject item = i.toObject();
            const QString productId = item.value("productId").toString();
            const double quantity = item.value("quantity").toDouble();
            const double revenue = item.value("unitPrice").toDouble() * quantity * factor;
            const double cost = item.value("unitCost").toDouble() * quantity;
            ++f.lines;
            saleCost += cost;
            // Without a cost the line counts as bought for nothing, and its whole revenue becomes
            // margin. The product is listed once, however many lines it has, so that a report can
            // tell which margins are too high.
            if (!item.value("unitCost").isDouble() && !f.withoutCost.contains(productId))
                f.withoutCost.append(productId);
            ProductSold& sold = soldOf(item);
            sold.quantity += quantity;
            sold.revenue += revenue;
            sold.margin += revenue - cost;
            if (sold.unit == QLatin1String("SERVICE"))
                f.servicesRevenue += revenue;
        }
        f.cost += saleCost;
        // Unlike the till report, this split keeps CREDIT and LAYAWAY, since it describes how the
        // sales were settled and not what came into the drawer.
        for (const QJsonValue& payment : sale.value("payments").toArray()) {
            const QString method = payment.toObject().value("method").toString();
            if (!met.contains(method))
                met.append(method);
            byMethod[method] += payment.toObject().value("amount").toDouble();
        }
        SellerSold& by = f.sellers[seller];
        ++by.sales;
        by.revenue += total;
        by.margin += total - saleCost;
        DaySold& d = f.days[day];
        ++d.sales;
        d.revenue += total;
    }
    f.byMethod = orderedByMethod(byMethod, met);
    return f;
}

// byCategory may be null when the total is enough. The amounts are added to what the map already
// holds, so one map can gather several shops, and a map used again has to be emptied first.
double expensesBetween(
    DemoStore& store, const QString& shopId, const QDate& from, const QDate& to, QMap<QString, double>* byCategory)
{
    double total = 0;
    for (const QJsonValue& value : expenses(store, shopId)) {
        const QJsonObject e = value.toObject();
        if (e.value("cancelled").toBool() || !between(localDay(e.value("recordedAt")), from, to))
            continue;
        total += e.value("amount").toDouble();
        if (byCategory)
            (*byCategory)[e.value("category").toString()] += e.value("amount").toDouble();
    }
    return total;
}

// Losses are valued at the catalogue's present purchase price, as the movement is read for its
// quantity alone: 3 units lost at 600 make 1 800. The sign of the quantity is dropped, and a
// product without a price or no longer in the catalogue adds nothing.
double stockLossesBetween(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to)
{
    const QJsonArray& catalogue = products(store, shopId);
    double value = 0;
    for (const QJsonValue& m : stockMovements(store, shopId)) {
        const QJsonObject movement = m.toObject();
        if (movement.value("type") != QLatin1String("LOSS")
            || !between(localDay(movement.value("recordedAt")), from, to))
            continue;
        const qsizetype p = indexOfId(catalogue, movement.value("productId").toString());
        if (p >= 0)
            value += std::abs(movement.value("quantityChange").toDouble())
                * catalogue.at(p).toObject().value("purchasePrice").toDouble();
    }
    return value;
}

// An empty customerId takes the credits of the whole shop. Remainders up to half a centime count
// as paid.
QList<OpenCredit> openCredits(DemoStore& store, const QString& shopId, const QString& customerId)
{
    QList<OpenCredit> open;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        const double due = amountDueOf(sale);
        if (due <= 0.005 || (!customerId.isEmpty() && sale.value("customerId").toString() != customerId))
            continue;
        open.append({ sale.value("id").toString(), sale.value("customerId").toString(),
            sale.value("creditAmount").toDouble(), due,
            QDate::fromString(sale.value("dueDate").toString(), Qt::ISODate), localTime(sale.value("createdAt")) });
    }
    // The most pressing debt comes first: dated credits by due date, then those without a date.
    // Equal due dates, and undated credits among themselves, go by age, the oldest first.
    std::stable_sort(open.begin(), open.end(), [](const OpenCredit& a, const OpenCredit& b) {
        if (a.dueDate.isValid() != b.dueDate.isValid())
            return a.dueDate.isValid();
        return a.dueDate < b.dueDate || (a.dueDate == b.dueDate && a.createdAt < b.createdAt);
    });
    return open;
}

// Goes customer by customer, so a customer with three open credits counts once among those owing.
// Credits of inactive customers, or of sales without a customer, are not in these totals, though
// openCredits lists them when asked for the whole shop.
CustomerDebts customerDebts(DemoStore& store, const QString& shopId)
{
    CustomerDebts debts;
    const QDate today = QDate::currentDate();
    for (const QJsonValue& value : customers(store, shopId)) {
        const QJsonObject customer = value.toObject();
        if (!customer.value("active").toBool(true))
            continue;
        double owed = 0, late = 0;
        for (const OpenCredit& credit : openCredits(store, shopId, customer.value("id").toString())) {
            owed += credit.amountDue;
            if (credit.dueDate.isValid() && credit.dueDate < today)
                late += credit.amountDue;
        }
        debts.total += owed;
        debts.overdue += late;
        debts.customersOwing += owed > 0.005 ? 1 : 0;
        debts.customersOverdue += late > 0.005 ? 1 : 0;
    }
    return debts;
}

// Rebuilds a past debt from the dated entries, as amountDue knows just the present. With 10 000 on
// credit, 4 000 repaid on the 3rd and 6 000 on the 10th, the debt asked for on the 5th is 6 000.
// The instant itself is excluded, so midnight gives the state at the end of the day before. A sale
// cancelled since then gives 0 for earlier dates too.
double owedOnSaleAt(const QJsonObject& sale, const QDateTime& at)
{
    if (sale.value("cancelled").toBool() || sale.value("creditAmount").toDouble() <= 0
        || localTime(sale.value("createdAt")) >= at)
        return 0;
    double owed = sale.value("creditAmount").toDouble();
    for (const QJsonValue& r : sale.value("creditRepayments").toArray())
        if (localTime(r.toObject().value("recordedAt")) < at)
            owed -= r.toObject().value("amount").toDouble();
    // Goods returned against the CREDIT lower the debt like a repayment; a cash refund leaves it
    // as it was.
    for (const QJsonValue& r : sale.value("returns").toArray())
        if (r.toObject().value("outcome") == QLatin1String("CREDIT")
            && localTime(r.toObject().value("recordedAt")) < at)
            owed -= r.toObject().value("amount").toDouble();
    return owed > 0.005 ? owed : 0;
}

// Late means that the due date lies before the day of at, not before today, so past states can be
// compared with one another. overdue may be null.
double creditOutstandingAt(DemoStore& store, const QString& shopId, const QDateTime& at, double* overdue)
{
    double total = 0, late = 0;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        const double owed = owedOnSaleAt(sale, at);
        total += owed;
        const QDate due = QDate::fromString(sale.value("dueDate").toString(), Qt::ISODate);
        if (due.isValid() && due < at.date())
            late += owed;
    }
    if (overdue)
        *overdue = late;
    return total;
}

// The order runs from not yet due to the oldest debt, and agingBucket picks by position, so the
// names and its limits must change together.
const QStringList& agingBuckets()
{
    static const QStringList buckets { "CURRENT", "UP_TO_30", "FROM_31_TO_60", "FROM_61_TO_90", "OVER_90" };
    return buckets;
}

QString agingBucket(qint64 daysLate)
{
    static const int limits[] { 0, 30, 60, 90 };
    // Counts the limits passed, each limit still belonging to the lower bucket: 30 days late gives
    // UP_TO_30, 31 gives FROM_31_TO_60 and 91 gives OVER_90. Zero or negative days stay in
    // CURRENT.
    int i = 0;
    while (i < 4 && daysLate > limits[i])
        ++i;
    return agingBuckets()[i];
}

// Goes by the day of the repayment, whenever the sale was made. Debt reduced by returned goods is
// not a repayment and is left out.
double creditRepaidBetween(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to)
{
    double repaid = 0;
    for (const QJsonValue& value : sales(store, shopId))
        for (const QJsonValue& r : value.toObject().value("creditRepayments").toArray())
            if (between(localDay(r.toObject().value("recordedAt")), from, to))
                repaid += r.toObject().value("amount").toDouble();
    return repaid;
}

// A composed product has as many units as its scarcest part allows. With 9 of a part used 4 per
// unit and 5 of a part used once, it is min(2, 5) = 2. An inactive part, a part without a quantity
// per unit or an empty parts list gives 0 for the whole product at most.
double stockOnHand(DemoStore& store, const QString& shopId, const QJsonObject& product)
{
    if (product.value("composed").toBool()) {
        const QJsonArray parts = product.value("parts").toArray();
        if (parts.isEmpty())
            return 0;
        double units = std::numeric_limits<double>::max();
        for (const QJsonValue& value : parts) {
            const QJsonObject part = value.toObject();
            const double perUnit = part.value("quantityPerUnit").toDouble();
            if (!part.value("active").toBool(true))
                return 0;
            units = std::min(units, perUnit > 0 ? std::floor(part.value("currentStock").toDouble() / perUnit) : 0.0);
        }
        return units;
    }
    // The label of the first axis tells that the product is sold by variant; its stock is then the
    // sum of its active variants and its own count is ignored.
    if (!product.value("variantAxis1Label").isString())
        return product.value("currentStock").toDouble();
    double total = 0;
    for (const QJsonValue& value : variants(store, shopId)) {
        const QJsonObject variant = value.toObject();
        if (variant.value("productId") == product.value("id") && variant.value("active").toBool(true))
            total += variant.value("currentStock").toDouble();
    }
    return total;
}

// Services count among the products but not in the stock figures. Negative stock is valued at
// zero, so it does not lower the value of the rest. With a minimum of zero or more, a product that
// is out is also counted as low.
StockFigures stockFigures(DemoStore& store, const QString& shopId)
{
    StockFigures f;
    for (const QJsonValue& value : products(store, shopId)) {
        const QJsonObject p = value.toObject();
        if (!p.value("active").toBool(true))
            continue;
        ++f.products;
        // Services hold no stock.
        if (p.value("isService").toBool())
            continue;
        const double stock = stockOnHand(store, shopId, p);
        const double minimum = p.value("minStock").toDouble();
        f.value += std::max(stock, 0.0) * p.value("purchasePrice").toDouble();
        if (stock <= 0)
            ++f.out;
        if (stock <= minimum) {
            ++f.low;
            f.lowProducts.append(QJsonObject { { "productId", p.value("id") }, { "name", p.value("name") },
                { "currentStock", stock }, { "minStock", minimum } });
        }
    }
    return f;
}

// Adds the shops together by user id, so someone who sold in both has one entry with the combined
// figures.
QHash<QString, SellerSold> sellerFigures(DemoStore& store, const QDate& from, const QDate& to)
{
    QHash<QString, SellerSold> all;
    for (const QString& shopId : shopIds()) {
        const SalesFigures f = salesFigures(store, shopId, from, to);
        for (auto it = f.sellers.cbegin(); it != f.sellers.cend(); ++it) {
            SellerSold& s = all[it.key()];
            s.sales += it.value().sales;
            s.revenue += it.value().revenue;
            s.returned += it.value().returned;
            s.margin += it.value().margin;
        }
    }
    return all;
}

// Lists products that have stock but were last sold at least idleDays ago: with 30, a last sale 30
// days ago is listed and one of 29 days is not. A product without a sale on record is left out, as
// there is no day to count from. Cancelled sales do not count as sales.
QList<DormantProduct> dormantProducts(DemoStore& store, const QString& shopId, int idleDays)
{
    QHash<QString, QDate> lastSale;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        if (sale.value("cancelled").toBool())
            continue;
        const QDate day = localDay(sale.value("createdAt"));
        for (const QJsonValue& item : sale.value("items").toArray()) {
            QDate& last = lastSale[item.toObject().value("productId").toString()];
            // A new entry holds an invalid date, which compares below a valid one, so the first
            // sale replaces it and the order of the list does not matter.
            last = std::max(last, day);
        }
    }
    const QDate today = QDate::currentDate();
    QList<DormantProduct> dormant;
    for (const QJsonValue& value : products(store, shopId)) {
        const QJsonObject p = value.toObject();
        const QString id = p.value("id").toString();
        const double stock = p.value("currentStock").toDouble();
        if (!lastSale.contains(id) || stock <= 0 || lastSale.value(id).daysTo(today) < idleDays)
            continue;
        dormant.append({ id, p.value("name").toString(), stock, lastSale.value(id),
            int(lastSale.value(id).daysTo(today)), stock * p.value("purchasePrice").toDouble() });
    }
    // The most money tied up comes first, stock times purchase price, rather than the longest
    // idle.
    std::sort(dormant.begin(), dormant.end(),
        [](const DormantProduct& a, const DormantProduct& b) { return a.value > b.value; });
    return dormant;
}

// Rounds to whole francs and groups the digits by three: 1234567.4 gives "1 234 567 FCFA". The
// spaces go in from the right, so an insertion does not shift the places still to come. The sign
// is added last to stay out of the grouping, and an amount that rounds to zero has none.
QString moneyText(double amount)
{
    const qint64 whole = std::llround(amount);
    QString digits = QString::number(std::abs(whole));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return (whole < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" FCFA");
}

} // namespace demo_story
