/*
 * Answers the sales requests of each demo shop from the sales list kept in the demo's store. The
 * handlers check the session first, then pass the request to a route function that works on that
 * shared list, where new sales go to the front. Sales are stored in one form and passed through
 * servedSale on the way out, which is also where the cancel and return routes read whether the
 * change is still allowed. Recording, cancelling and returning also write stock movements, so
 * refusals come before any of these writes.
 */
#include "demo/demo_sales.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <cmath>

using namespace demo_story;

namespace {

FakeResponse expiredSession()
{
    return DemoApi::message(401, QStringLiteral("Session expirée."));
}

// A sale the counter sends: priced from the catalogue, its stock taken from the shelf, kept once per
// "clientSaleId".
FakeResponse recordSaleRoute(DemoApi& demo, const QString& shopId, const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    if (!body.value("clientSaleId").isString() || body.value("items").toArray().isEmpty())
        return DemoApi::message(400, QStringLiteral("Vente incomplète."));
    QJsonArray& list = sales(demo.store(), shopId);
    // A sale sent again is answered with the one already kept and status 200, before any stock is
    // touched, so a retry cannot take the goods off the shelf twice. A new sale gets 201.
    for (const QJsonValue& sale : list)
        if (sale.toObject().value("clientSaleId") == body.value("clientSaleId"))
            return FakeResponse::json(servedSale(demo, sale.toObject()));
    // A sale that waited in the counter's queue is dated back by that wait: 90 puts it a minute
    // and a half ago. A negative wait counts as zero, so a sale is not dated in the future.
    const qint64 waited = std::max<qint64>(0, body.value("queuedSeconds").toInteger());
    const QJsonObject sale
        = saleFromBody(demo, shopId, body, QDateTime::currentDateTime().addSecs(-waited), demo.userOf(r));
    // An empty object means the sale could not be priced. This and the credit check must stay
    // above the stock movements, which are not undone on a refusal.
    if (sale.isEmpty())
        return DemoApi::message(
            422, QStringLiteral("Un article de cette vente n'est pas au catalogue de la boutique."));
    if (sale.value("creditAmount").toDouble() > 0 && !sale.contains("customerId"))
        return DemoApi::message(422, QStringLiteral("Une vente à crédit demande un client."));
    // The quantity is negated because the goods leave the shelf: selling 3 records a movement of
    // -3.
    for (const QJsonValue& item : sale.value("items").toArray())
        noteStockMovement(demo.store(), shopId, item.toObject(), QStringLiteral("SALE"),
            -item.toObject().value("quantity").toDouble(), QDateTime::currentDateTime(), demo.userOf(r),
            { { "saleId", sale.value("id") } });
    list.prepend(sale);
    return FakeResponse::json(servedSale(demo, sale), 201);
}

// Filters the whole list first and cuts the page afterwards, so page numbers count matching sales
// only. Pages start at 0; a missing page reads as 0 and a missing size as 1.
FakeResponse listSalesRoute(DemoApi& demo, const QString& shopId, const RecordedRequest& r)
{
    const int page = r.query.queryItemValue("page").toInt();
    const int size = std::max(1, r.query.queryItemValue("size").toInt());
    const QString method = r.query.queryItemValue("paymentMethod");
    const QString seller = r.query.queryItemValue("createdByUserId");
    // A missing or unreadable date gives an invalid QDate, which leaves that end of the range
    // open. Both bounds are inclusive and are compared with the sale's local day.
    const QDate from = QDate::fromString(r.query.queryItemValue("from"), Qt::ISODate);
    const QDate to = QDate::fromString(r.query.queryItemValue("to"), Qt::ISODate);
    QJsonArray kept;
    for (const QJsonValue& value : sales(demo.store(), shopId)) {
        const QJsonObject sale = value.toObject();
        const QDate day = localDay(sale.value("createdAt"));
        if ((from.isValid() && day < from) || (to.isValid() && day > to)
            || (!seller.isEmpty() && sale.value("createdByUserId").toString() != seller))
            continue;
        // Without a method each sale passes. With one, a single matching payment is enough, so a
        // sale paid partly in cash is found under cash, while a sale with no payments is left out.
        bool paidWith = method.isEmpty();
        for (const QJsonValue& payment : sale.value("payments").toArray())
            paidWith = paidWith || payment.toObject().value("method").toString() == method;
        if (paidWith)
            kept.append(sale);
    }
    QJsonArray slice;
    // With 45 matching sales and a size of 20, page 2 runs from 40 to 44, and page 3 starts at 60,
    // past the end, giving an empty array.
    for (int i = page * size; i < std::min<int>(kept.size(), (page + 1) * size); ++i)
        slice.append(servedSale(demo, kept[i].toObject()));
    return FakeResponse::json(slice);
}

// The value of the items given back, at what the customer paid for them (the sale's discount shared out).
std::optional<double> returnedValue(const QJsonObject& sale, const QJsonArray& back)
{
    // What can still be given back, per article. Lines for the same article are added together,
    // while the price kept is that of the last such line.
    QHash<QString, double> left;
    QHash<QString, double> price;
    for (const QJsonValue& value : sale.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        left[articleOf(item)] += item.value("quantity").toDouble();
        price.insert(articleOf(item), item.value("unitPrice").toDouble());
    }
    for (const QJsonValue& r : sale.value("returns").toArray())
        for (const QJsonValue& item : r.toObject().value("items").toArray())
            left[articleOf(item.toObject())] -= item.toObject().value("quantity").toDouble();
    // A sale of 10000 brought down to 9000 gives a factor of 0.9, so two items at 1500 are worth
    // 2700 when returned. A zero subtotal gives 0 rather than a division by zero.
    const double subtotal = sale.value("subtotal").toDouble();
    const double factor = subtotal > 0 ? sale.value("totalAmount").toDouble() / subtotal : 0;
    double amount = 0;
    for (const QJsonValue& value : back) {
        const QJsonObject item = value.toObject();
        const double quantity = item.value("quantity").toDouble();
        // An article not in the sale has 0 left and is refused here. The small margin absorbs
        // rounding in fractional quantities. Since the remainder shrinks inside the loop, an
        // article listed twice in one request is checked on its combined quantity.
        if (quantity <= 0 || quantity > left.value(articleOf(item)) + 1e-9)
            return std::nullopt;
        left[articleOf(item)] -= quantity;
        amount += price.value(articleOf(item)) * quantity * factor;
    }
    return std::round(amount * 100) / 100;
}

// Works on a copy of the sale. An early return leaves the stored one as it was, and a change only
// takes effect once the copy is written back to the list.
FakeResponse changeSaleRoute(
    DemoApi& demo, const QString& shopId, const QString& saleId, const QString& action, const RecordedRequest& r)
{
    QJsonArray& list = sales(demo.store(), shopId);
    const qsizetype i = indexOfId(list, saleId);
    if (i < 0)
        return DemoApi::message(404, QStringLiteral("Vente introuvable."));
    QJsonObject sale = list.at(i).toObject();
    const QJsonObject served = servedSale(demo, sale);
    const QJsonObject body = r.json().toObject();
    const QJsonObject user = demo.userOf(r);
    const QString now = utc(QDateTime::currentDateTime());
    if (action == QLatin1String("cancel")) {
        if (sale.value("cancelled").toBool())
            return DemoApi::message(409, QStringLiteral("Cette vente est déjà annulée."));
        // The right to cancel is read from the served form, taken before the copy is changed.
        if (!served.value("cancellable").toBool())
            return DemoApi::message(409, QStringLiteral("Cette vente ne peut plus être annulée."));
        sale.insert("cancelled", true);
        sale.insert("cancelledAt", now);
        sale.insert("cancelledByUserId", user.value("id"));
        if (user.value("email").isString())
            sale.insert("cancelledByUserEmail", user.value("email"));
        for (const QJsonValue& item : sale.value("items").toArray())
            noteStockMovement(demo.store(), shopId, item.toObject(), QStringLiteral("SALE_CANCELLED"),
                item.toObject().value("quantity").toDouble(), QDateTime::currentDateTime(), user,
                { { "saleId", saleId } });
    } else if (action == QLatin1String("returns")) {
        QJsonArray returns = sale.value("returns").toArray();
        // A return sent again after a lost answer is the same return.
        if (indexOfId(returns, body.value("id").toString()) >= 0)
            return FakeResponse::json(served);
        // Checked after the resend test, so a retry that arrives once the delay has passed still
        // gets its answer.
        if (!served.value("returnable").toBool())
            return DemoApi::message(409, QStringLiteral("Le délai de retour de cette vente est dépassé."));
        // Valued before the new return is appended; otherwise its own items would already count as
        // given back.
        const std::optional<double> amount = returnedValue(sale, body.value("items").toArray());
        if (!amount)
            return DemoApi::message(400, QStringLiteral("On ne peut rendre plus que ce qui a été vendu."));
        const QString outcome = body.value("outcome").toString();
        returns.append(QJsonObject { { "id", body.value("id") }, { "outcome", outcome }, { "amount", *amount },
            { "items", body.value("items") }, { "recordedAt", now } });
        sale.insert("returns", returns);
        // A return settled as credit lowers the debt, but not below zero: 2700 returned against
        // 2000 due leaves 0.
        if (outcome == QLatin1String("CREDIT"))
            sale.insert("amountDue", std::max(0.0, sale.value("amountDue").toDouble() - *amount));
        // What comes back undamaged goes back on the shelf.
        for (const QJsonValue& item : body.value("items").toArray())
            if (!item.toObject().value("damaged").toBool())
                noteStockMovement(demo.store(), shopId, item.toObject(), QStringLiteral("CUSTOMER_RETURN"),
                    item.toObject().value("quantity").toDouble(), QDateTime::currentDateTime(), user,
                    { { "saleId", saleId } });
    } else if (action == QLatin1String("credit-repayments")) {
        const double amount = body.value("amount").toDouble();
        QJsonArray repayments = sale.value("creditRepayments").toArray();
        const QJsonValue operation = body.value("clientOperationId");
        // Only a string identifier can mark a repeat. A repayment sent without one is recorded as
        // new each time.
        bool known = false;
        for (const QJsonValue& repayment : std::as_const(repayments))
            known = known || (operation.isString() && repayment.toObject().value("clientOperationId") == operation);
        if (!known) {
            // The half-cent margin lets a final repayment through when the remaining debt carries
            // a rounding error.
            if (amount <= 0 || amount > amountDueOf(sale) + 0.005)
                return DemoApi::message(400, QStringLiteral("Ce montant dépasse ce qui reste dû sur cette vente."));
            repayments.append(QJsonObject { { "method", body.value("method").toString(QStringLiteral("CASH")) },
                { "amount", amount }, { "recordedAt", now }, { "clientOperationId", operation } });
            sale.insert("creditRepayments", repayments);
            sale.insert("amountDue", std::max(0.0, sale.value("amountDue").toDouble() - amount));
            // Written back here because this branch answers by itself and does not reach the
            // common write at the end. A repeated repayment skips the write and gets the debt as
            // it stands.
            list[i] = sale;
        }
        return FakeResponse::json(
            QJsonObject { { "saleId", saleId }, { "amount", amount }, { "amountDue", amountDueOf(sale) } }, 201);
    } else {
        return DemoApi::message(404, QStringLiteral("Introuvable"));
    }
    list[i] = sale;
    return FakeResponse::json(servedSale(demo, sale));
}

} // namespace

void installDemoSales(DemoApi& demo)
{
    // The handlers run after this function has returned, so they hold a pointer to the demo, which
    // must outlive them, and their own copy of the shop's identifier.
    DemoApi* api = &demo;
    for (const QString& shopId : shopIds()) {
        const QString base = QStringLiteral("/api/shops/") + shopId;
        demo.server().on("POST", base + "/sales", [api, shopId](const RecordedRequest& r) {
            return api->authorised(r) ? recordSaleRoute(*api, shopId, r) : expiredSession();
        });
        demo.server().on("GET", base + "/sales", [api, shopId](const RecordedRequest& r) {
            return api->authorised(r) ? listSalesRoute(*api, shopId, r) : expiredSession();
        });
        demo.server().on("POST", base + "/sales/*", [api, shopId, base](const RecordedRequest& r) {
            if (!api->authorised(r))
                return expiredSession();
            // .../sales/{id}/{cancel | returns | credit-repayments}
            const QStringList parts = r.path.mid(base.size() + 7).split(QLatin1Char('/'));
            // The seven characters skipped are "/sales/", so ".../sales/s1/cancel" gives "s1" and
            // "cancel". Any other number of parts is refused.
            if (parts.size() != 2)
                return DemoApi::message(404, QStringLiteral("Introuvable"));
            return changeSaleRoute(*api, shopId, parts[0], parts[1], r);
        });
        demo.server().on("GET", base + "/sellers", [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return expiredSession();
            QJsonArray sellers;
            for (const QJsonValue& value : api->store().list("users")) {
                const QJsonObject user = value.toObject();
                // The sellers are the users who may open this shop, in the order of the users
                // list. The email key is present only when the user has one.
                if (!api->mayOpen(user, shopId))
                    continue;
                QJsonObject seller { { "id", user.value("id") }, { "name", api->nameOf(user.value("id").toString()) } };
                if (user.value("email").isString())
                    seller.insert("email", user.value("email"));
                sellers.append(seller);
            }
            return FakeResponse::json(sellers);
        });
    }
}
