/*
 * Computes a shop's monthly statements from the demo store and, further down, supplies two fixed
 * statements for tests. Nothing computed is kept: the list route and the detail route work from
 * the store at each request, so a sale or payment added in the demo shows at once. Both routes use
 * the same month list and the same headline figures to decide which months exist. The detail route
 * then gathers sales, credit, layaways, tills, stock, suppliers and savings into one JSON object.
 * The fixed statements do not touch the store.
 */
#include "demo/demo_monthly_statements.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace demo_story;

namespace {

// The month as it appears in the statement's path, such as 2026-02. The detail route adds "-01" to
// get the first day back.
QString monthKey(const QDate& start)
{
    return start.toString(QStringLiteral("yyyy-MM"));
}

// Names the month in French whatever the system's language, for example "février 2026".
QString monthLabel(const QDate& start)
{
    return QLocale(QLocale::French).monthName(start.month()) + QLatin1Char(' ') + QString::number(start.year());
}

// Rounds to whole francs on output, so sums and sorting before this point still use the exact
// amounts.
QJsonObject amountOf(const QString& key, double amount)
{
    return { { "key", key }, { "amount", std::round(amount) } };
}

// A share with four decimals: 1 of 3 gives 0.3333. A whole that is zero or negative gives 0, so a
// month without sales or expenses causes no division by zero.
double ratio(double part, double whole)
{
    return whole > 0 ? std::round(part / whole * 10000) / 10000 : 0;
}

// The months a shop has a statement for: the four full months before this one, newest first.
QList<QDate> statementMonths()
{
    // Starts from the first day of the month, where addMonths never has to shorten a date. On 15
    // March this gives the first of February, January, December and November; the running month is
    // left out because it is not closed.
    const QDate current = monthStart(QDate::currentDate());
    return { current.addMonths(-1), current.addMonths(-2), current.addMonths(-3), current.addMonths(-4) };
}

// What each customer owed at an instant, and the part of it past due, from the credit sales.
struct OwedAt
{
    QString name;
    double owed = 0;
    // The part of owed whose due date has passed, not an amount on top of it.
    double late = 0;
    // Set just by sales that are past due, so an invalid date means that the customer is not late.
    QDate oldestDue;
    // Counts the customer's unpaid sales, whether late or not.
    int sales = 0;
};
QHash<QString, OwedAt> owedByCustomer(DemoStore& store, const QString& shopId, const QDateTime& at)
{
    // Goes through the sales once and adds up what was still unpaid at the given instant, so the
    // same data gives a different result for each month's end. Sales are grouped by customer id;
    // an entry is created at the first unpaid sale.
    QHash<QString, OwedAt> owed;
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        const double left = owedOnSaleAt(sale, at);
        if (left <= 0)
            continue;
        OwedAt& o = owed[sale.value("customerId").toString()];
        o.name = sale.value("customerName").toString();
        o.owed += left;
        ++o.sales;
        const QDate due = QDate::fromString(sale.value("dueDate").toString(), Qt::ISODate);
        // A sale is late from the day after its due date. The caller passes midnight after the
        // month's last day, so for February the date compared is 1 March: due on 28 February is
        // late, due on 1 March is not. A sale without a due date is owed but never late.
        if (due.isValid() && due < at.date()) {
            o.late += left;
            if (!o.oldestDue.isValid() || due < o.oldestDue)
                o.oldestDue = due;
        }
    }
    return owed;
}

// The three best products by margin or by revenue, and the amount shown is the one sorted by.
// Sorting uses the unrounded values. Equal amounts come in no fixed order, since std::sort does
// not keep one; fewer than three products simply give a shorter list.
QJsonArray topLines(const SalesFigures& f, bool byMargin)
{
    QList<ProductSold> sold = f.products.values();
    std::sort(sold.begin(), sold.end(), [byMargin](const ProductSold& a, const ProductSold& b) {
        return byMargin ? a.margin > b.margin : a.revenue > b.revenue;
    });
    QJsonArray lines;
    for (const ProductSold& p : sold.mid(0, 3))
        lines.append(QJsonObject { { "productName", p.name }, { "quantity", p.quantity }, { "unitLabel", p.unit },
            { "amount", std::round(byMargin ? p.margin : p.revenue) } });
    return lines;
}

// Shows the supplier debts as they stood at the end of the month, whatever was paid later. The
// amount paid in the month goes both into the object and through the pointer, which must not be
// null, because the caller needs it for the cash that went out.
QJsonObject suppliersOf(DemoStore& store, const QString& shopId, const QDate& start, const QDate& end, double* paid)
{
    const QJsonArray known = store.list(QStringLiteral("suppliers/") + shopId);
    const QDateTime after(end.addDays(1), QTime(0, 0));
    double purchased = 0, outstanding = 0, overdue = 0;
    *paid = 0;
    // What is owed to one supplier at the month's end. The date oldest stays invalid until an
    // overdue invoice is met.
    struct Debt
    {
        double outstanding = 0;
        double overdue = 0;
        QDate oldest;
        int invoices = 0;
    };
    // Keyed by name, so the lines come out in the order of the names. Invoices whose supplier is
    // not in the list share the empty name.
    QMap<QString, Debt> debts;
    QSet<QString> suppliers;
    for (const QJsonValue& value : supplierInvoices(store, shopId)) {
        const QJsonObject f = value.toObject();
        const QDateTime created = localTime(f.value("createdAt"));
        // An invoice entered after the month did not exist yet for this statement. One made at
        // exactly midnight belongs to the next month.
        if (f.value("cancelled").toBool() || created >= after)
            continue;
        // Takes off the payments made up to the month's end. For an invoice of 100000 with 40000
        // paid in February and 60000 in March, February shows 40000 paid and 60000 outstanding.
        double left = f.value("amount").toDouble();
        for (const QJsonValue& p : f.value("payments").toArray()) {
            const QDateTime at = localTime(p.toObject().value("recordedAt"));
            if (at < after)
                left -= p.toObject().value("amount").toDouble();
            // Counts by the payment's date, so a payment made in the month for an older invoice is
            // included.
            if (at.date() >= start && at.date() <= end)
                *paid += p.toObject().value("amount").toDouble();
        }
        // Later invoices were skipped above, so comparing with the start is enough.
        if (created.date() >= start)
            purchased += f.value("amount").toDouble();
        // Leaves room for rounding in the subtractions, so a paid invoice does not show up with a
        // tiny rest.
        if (left <= 0.005)
            continue;
        const qsizetype s = indexOfId(known, f.value("supplierId").toString());
        const QString name = s < 0 ? QString() : known.at(s).toObject().value("name").toString();
        suppliers.insert(name);
        Debt& d = debts[name];
        d.outstanding += left;
        ++d.invoices;
        outstanding += left;
        const QDate due = QDate::fromString(f.value("dueDate").toString(), Qt::ISODate);
        // Due on the last day already counts as overdue, the same limit as for customers.
        if (due.isValid() && due <= end) {
            d.overdue += left;
            overdue += left;
            if (!d.oldest.isValid() || due < d.oldest)
                d.oldest = due;
        }
    }
    QJsonArray lines;
    int late = 0;
    for (auto it = debts.cbegin(); it != debts.cend(); ++it) {
        QJsonObject line { { "supplierName", it.key() }, { "outstanding", it.value().outstanding },
            { "overdue", it.value().overdue }, { "invoiceCount", it.value().invoices } };
        // The key is left out when nothing is overdue.
        if (it.value().oldest.isValid())
            line.insert("oldestDueDate", isoDay(it.value().oldest));
        late += it.value().overdue > 0 ? 1 : 0;
        lines.append(line);
    }
    // The supplierCount covers the suppliers still owed something at the month's end, not the
    // shop's whole list.
    return { { "purchased", purchased }, { "paid", *paid }, { "outstanding", outstanding }, { "overdue", overdue },
        { "overdueSuppliers", late }, { "supplierCount", int(suppliers.size()) }, { "debts", lines } };
}

// The month's few headline figures, as the list of statements shows them.
struct MonthHeadline
{
    // The order of these fields matters: headlineOf fills them by position.
    int salesCount = 0;
    double revenue = 0;
    double salesTotal = 0;
    double profit = 0;
    // True when products were sold whose purchase price is missing, so the profit rests on
    // incomplete costs.
    bool partial = false;
};
// Takes expenses and stock losses off the profit on sales: 300000 - 50000 - 4000 gives 246000. The
// formula must stay the same as in statementOf, or the list and the statement would show different
// profits for one month.
MonthHeadline headlineOf(DemoStore& store, const QString& shopId, const QDate& start)
{
    const QDate end = monthEnd(start);
    const SalesFigures f = salesFigures(store, shopId, start, end);
    return { f.salesCount, f.revenue, f.salesTotal,
        f.profit() - expensesBetween(store, shopId, start, end) - stockLossesBetween(store, shopId, start, end),
        !f.withoutCost.isEmpty() };
}

// Divides by the size of the old figure without its sign, so a rise is positive even after a loss:
// from -48000 to 273000 is 321000 / 48000 = 6.6875. An old figure of 0 gives 0, since no rate can
// be computed.
double relativeChange(double now, double before)
{
    return before != 0 ? std::round((now - before) / std::abs(before) * 10000) / 10000 : 0;
}

// Builds the whole statement in sections that mostly stand alone, then puts them together in one
// object near the end. The sales figures, the expenses by category and the profit are computed
// first because later sections reuse them. The start must be the first day of a month.
QJsonObject statementOf(DemoApi& demo, const QString& shopId, const QDate& start)
{
    DemoStore& store = demo.store();
    const QDate end = monthEnd(start);
    // The month runs from opening up to, but not including, closing, which is midnight after the
    // last day. Using both instants with < and >= puts each event in exactly one month.
    const QDateTime opening(start, QTime(0, 0));
    const QDateTime closing(end.addDays(1), QTime(0, 0));
    const SalesFigures f = salesFigures(store, shopId, start, end);
    // Filled by expensesBetween through the pointer, and read again below for the recurring and
    // the merchandise expenses.
    QMap<QString, double> byCategory;
    const double spent = expensesBetween(store, shopId, start, end, &byCategory);
    const double lost = stockLossesBetween(store, shopId, start, end);
    // Stays unrounded, so the margin and the change since the previous month are computed from the
    // exact value.
    const double profit = f.profit() - spent - lost;
    const QJsonObject owner = demo.owner();
    const QString shopName = demo_story::shopName(demo, shopId);

    QJsonArray splits;
    for (const auto& [method, amount] : f.byMethod)
        splits.append(amountOf(method, amount));
    // The map is ordered by category name, so its entries are copied into a list that can be
    // sorted by amount, largest first.
    QList<QPair<QString, double>> categories;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        categories.append({ it.key(), it.value() });
    std::sort(categories.begin(), categories.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QJsonArray expensesByCategory;
    for (const auto& [category, amount] : categories)
        expensesByCategory.append(amountOf(category, amount));

    // Credit: what was owed at the start and at the end, who is late at the end and by how long.
    const double owedAtStart = creditOutstandingAt(store, shopId, opening);
    // Filled by the next call, together with the amount owed at the end.
    double overdueAtEnd = 0;
    const double owedAtEnd = creditOutstandingAt(store, shopId, closing, &overdueAtEnd);
    const double repaid = creditRepaidBetween(store, shopId, start, end);
    const QHash<QString, OwedAt> owed = owedByCustomer(store, shopId, closing);
    QList<OwedAt> late;
    QHash<QString, double> aging;
    QHash<QString, int> agingCustomers;
    // Puts each customer in a single age group, chosen by the oldest late sale, with the whole
    // debt. A customer who owes 30000, of which 10000 is 45 days late, adds 30000 to the group for
    // 45 days. With nothing late the age is 0 days.
    for (const OwedAt& o : owed) {
        if (o.late > 0)
            late.append(o);
        const qint64 days = o.oldestDue.isValid() ? o.oldestDue.daysTo(end) : 0;
        const QString bucket = agingBucket(days);
        aging[bucket] += o.owed;
        agingCustomers[bucket] += 1;
    }
    // The largest late amount comes first; the first action below names that customer.
    std::sort(late.begin(), late.end(), [](const OwedAt& a, const OwedAt& b) { return a.late > b.late; });
    QJsonArray toChase;
    for (const OwedAt& o : late)
        toChase.append(
            QJsonObject { { "customerName", o.name }, { "amountDue", o.late }, { "oldestDueDate", isoDay(o.oldestDue) },
                { "daysLate", int(o.oldestDue.daysTo(end)) }, { "salesCount", o.sales } });
    QJsonArray creditAging;
    // Follows the order of agingBuckets, because a QHash has none, and leaves out the groups
    // without an amount.
    for (const QString& bucket : agingBuckets())
        if (aging.value(bucket) > 0)
            creditAging.append(QJsonObject { { "bucket", bucket }, { "amount", aging.value(bucket) },
                { "customers", agingCustomers.value(bucket) } });

    // Layaways: money paid in, goods handed over, what was still to pay at the start and at the end.
    double deposits = 0, handedAmount = 0, layawayStart = 0, layawayEnd = 0;
    int handed = 0, cancelled = 0, activeAtEnd = 0;
    for (const QJsonValue& value : layaways(store, shopId)) {
        const QJsonObject l = value.toObject();
        const QDateTime created = localTime(l.value("createdAt"));
        const QDateTime closedAt = localTime(l.value("closedAt"));
        const QDate closedOn = closedAt.date();
        // Both sums count from the layaway's beginning. For a price of 21000 with 5000 paid before
        // the month and 4000 during it, 16000 is left at the start, 12000 at the end, and 4000
        // goes to the deposits.
        double paidBeforeStart = 0, paidBeforeEnd = 0;
        for (const QJsonValue& p : l.value("payments").toArray()) {
            const QDateTime at = localTime(p.toObject().value("recordedAt"));
            const double amount = p.toObject().value("amount").toDouble();
            paidBeforeStart += at < opening ? amount : 0;
            paidBeforeEnd += at < closing ? amount : 0;
            deposits += at >= opening && at < closing ? amount : 0;
        }
        const double total = l.value("totalAmount").toDouble();
        // Open at the start means created before it and not closed before it. An invalid closing
        // time means still open.
        if (created < opening && (!closedAt.isValid() || closedAt >= opening))
            layawayStart += total - paidBeforeStart;
        // The same test at the end of the month, so a layaway closed during the month counts at
        // the start but not here.
        if (created < closing && (!closedAt.isValid() || closedAt >= closing)) {
            layawayEnd += total - paidBeforeEnd;
            ++activeAtEnd;
        }
        if (closedAt.isValid() && closedOn >= start && closedOn <= end) {
            // Adds the full price of the goods handed over, not the part paid during this month.
            if (l.value("status") == QLatin1String("HANDED_OVER")) {
                ++handed;
                handedAmount += total;
            } else if (l.value("status") == QLatin1String("CANCELLED")) {
                ++cancelled;
            }
        }
    }

    // The tills closed in the month and their gaps.
    int closings = 0, beyond = 0, unclosed = 0;
    double gaps = 0;
    for (const QJsonValue& value : tills(store, shopId)) {
        const QJsonObject s = value.toObject();
        const QDate opened = localDay(s.value("openedAt"));
        // A till without a closing time has no gap to report yet. It counts as unclosed in the
        // month it was opened.
        if (!s.value("closedAt").isString()) {
            unclosed += opened >= start && opened <= end ? 1 : 0;
            continue;
        }
        // A closed till belongs to the month of its closing: opened on 31 January and closed on 1
        // February, it counts for February.
        const QDate closedOn = localDay(s.value("closedAt"));
        if (closedOn < start || closedOn > end)
            continue;
        const double gap = withTillReport(store, s).value("discrepancy").toDouble();
        ++closings;
        // Gaps keep their sign, so +3000 and -3000 add up to 0, while both count as beyond the
        // limit. A gap of exactly 2000 does not. The same 2000 is written into cashAlertThreshold
        // below, and the two must change together.
        gaps += gap;
        beyond += std::abs(gap) > 2000 ? 1 : 0;
    }

    // The products that slept through the month, and what they tie up.
    QSet<QString> soldInMonth;
    // The keys of the sales figures are product ids, which are compared with the dormant products
    // next.
    for (auto it = f.products.cbegin(); it != f.products.cend(); ++it)
        soldInMonth.insert(it.key());
    QStringList dormantNames;
    double dormantValue = 0;
    // This call is given no dates, so products that did sell during the statement's month are
    // taken out here.
    for (const DormantProduct& d : dormantProducts(store, shopId, 0)) {
        if (soldInMonth.contains(d.productId))
            continue;
        // The full list gives the count; the statement shows the first three names.
        dormantNames.append(d.name);
        dormantValue += d.value;
    }
    // Quantities are added up per unit, because pieces and kilos make no sum together.
    QHash<QString, double> byUnit;
    for (const ProductSold& p : f.products)
        byUnit[p.unit] += p.quantity;
    // A QHash has no order, so the units are sorted by quantity, largest first.
    QList<QString> units = byUnit.keys();
    std::sort(
        units.begin(), units.end(), [&byUnit](const QString& a, const QString& b) { return byUnit[a] > byUnit[b]; });
    QJsonArray quantities;
    for (const QString& unit : units)
        quantities.append(QJsonObject { { "unitLabel", unit }, { "quantity", byUnit.value(unit) } });

    // Sellers are ordered by revenue before returns, the same figure their share is computed from.
    QList<QString> sellerIds = f.sellers.keys();
    std::sort(sellerIds.begin(), sellerIds.end(),
        [&f](const QString& a, const QString& b) { return f.sellers.value(a).revenue > f.sellers.value(b).revenue; });
    QJsonArray bySeller;
    for (const QString& id : sellerIds) {
        const SellerSold s = f.sellers.value(id);
        // A seller is listed for the month's returns of an older sale too: the net column adds up to the revenue.
        if (s.sales == 0 && s.returned <= 0)
            continue;
        // Returns lower the net but not the share: a seller with 200000 sold and 20000 returned,
        // in a month of 1000000, has a net of 180000 and a share of 0.2.
        QJsonObject line { { "salesCount", s.sales }, { "revenue", s.revenue }, { "returned", s.returned },
            { "net", s.revenue - s.returned }, { "share", ratio(s.revenue, f.salesTotal) },
            { "margin", std::round(s.margin) } };
        // Without a known name the key is left out, and the line still counts its sales.
        if (!demo.nameOf(id).isEmpty())
            line.insert("sellerName", demo.nameOf(id));
        bySeller.append(line);
    }

    // Set by the call below and needed for cashOut, so suppliersOf has to run before the cash
    // figures.
    double suppliersPaid = 0;
    const QJsonObject suppliers = suppliersOf(store, shopId, start, end, &suppliersPaid);

    QJsonArray expiringLines;
    double expiringValue = 0;
    for (const QJsonValue& value : batches(store, shopId)) {
        const QJsonObject b = value.toObject();
        const QDate expiry = QDate::fromString(b.value("expiryDate").toString(), Qt::ISODate);
        const qsizetype p = indexOfId(products(store, shopId), b.value("productId").toString());
        // Keeps batches with stock left that expire between the month's start and 30 days after
        // its end; for February 2026 that is up to 30 March. Batches of a product no longer in the
        // list are skipped, since the line needs its name and unit.
        if (b.value("quantity").toDouble() <= 0 || !expiry.isValid() || expiry > end.addDays(30) || expiry < start
            || p < 0)
            continue;
        const QJsonObject product = products(store, shopId).at(p).toObject();
        const double worth = b.value("quantity").toDouble() * b.value("unitCost").toDouble();
        expiringValue += worth;
        // The daysLeft count starts at the month's end, so a batch that expired during the month
        // has a negative number: 27 February gives -1 when the month ends on the 28th.
        expiringLines.append(QJsonObject { { "productName", product.value("name") }, { "expiryDate", isoDay(expiry) },
            { "quantity", b.value("quantity") }, { "unitLabel", product.value("unitOfMeasure") }, { "value", worth },
            { "daysLeft", int(end.daysTo(expiry)) } });
    }

    QJsonArray days;
    // Index 0 is Monday, as dayOfWeek runs from 1 for Monday to 7 for Sunday.
    double byWeekday[7] = {};
    int withoutSales = 0;
    QDate bestDay;
    // Goes through the calendar and not through the recorded days, so a day without sales gets an
    // entry with zeros and is counted.
    for (QDate day = start; day <= end; day = day.addDays(1)) {
        const DaySold sold = f.days.value(day);
        days.append(QJsonObject { { "day", isoDay(day) }, { "salesCount", sold.sales }, { "revenue", sold.revenue } });
        byWeekday[day.dayOfWeek() - 1] += sold.revenue;
        withoutSales += sold.sales == 0 ? 1 : 0;
        // On equal revenue the earlier day stays. In a month without sales bestDay remains
        // invalid.
        if (sold.sales > 0 && (!bestDay.isValid() || sold.revenue > f.days.value(bestDay).revenue))
            bestDay = day;
    }
    QJsonArray weekdays;
    // Numbered from 1 to 7 while the array starts at 0, hence the -1 and +1 below. Equal weekdays
    // keep the earlier one, and with no revenue at all it stays 1.
    int bestWeekday = 1;
    for (int d = 0; d < 7; ++d) {
        weekdays.append(std::round(byWeekday[d]));
        if (byWeekday[d] > byWeekday[bestWeekday - 1])
            bestWeekday = d + 1;
    }

    // The first two count movements of the month, while placed is the balance since the first
    // movement. With 400000 saved before, 100000 put in and 25000 taken out, placed is 475000.
    double contributions = 0, withdrawals = 0, placed = 0;
    QMap<QString, double> byInstitution;
    for (const QJsonValue& value : savings(store, shopId)) {
        const QJsonObject m = value.toObject();
        const QDateTime at = localTime(m.value("recordedAt"));
        if (m.value("cancelled").toBool() || at >= closing)
            continue;
        const double amount = m.value("amount").toDouble();
        const bool out = m.value("direction") == QLatin1String("WITHDRAWAL");
        // Must come before the test on opening, because older movements belong to the balance
        // although they are not part of the month.
        placed += out ? -amount : amount;
        if (at < opening)
            continue;
        (out ? withdrawals : contributions) += amount;
        // Just the money put in is split by institution; withdrawals do not lower these amounts.
        if (!out)
            byInstitution[m.value("institution").toString()] += amount;
    }
    QJsonArray savingsByInstitution;
    for (auto it = byInstitution.cbegin(); it != byInstitution.cend(); ++it)
        savingsByInstitution.append(amountOf(it.key(), it.value()));

    // Mobile money expected from the month's sales. It is sorted by the checks that the mobile
    // payment routes write under the sale's id.
    double mobileExpected = 0, unconfirmed = 0, notReceived = 0;
    int unconfirmedCount = 0, notReceivedCount = 0;
    const QJsonObject checks = store.objectOf(QStringLiteral("mobile-money-checks"));
    for (const QJsonValue& value : sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        const QDate day = localDay(sale.value("createdAt"));
        if (sale.value("cancelled").toBool() || day < start || day > end)
            continue;
        double mobile = 0;
        for (const QJsonValue& p : sale.value("payments").toArray())
            if (p.toObject().value("method").toString().endsWith(QLatin1String("_MONEY")))
                mobile += p.toObject().value("amount").toDouble();
        if (mobile <= 0)
            continue;
        mobileExpected += mobile;
        const QString status = checks.value(sale.value("id").toString()).toObject().value("status").toString();
        if (status == QLatin1String("NOT_RECEIVED")) {
            notReceived += mobile;
            ++notReceivedCount;
        } else if (status != QLatin1String("RECEIVED")) {
            // A sale that has no check yet has an empty status and lands here, so unconfirmed
            // covers what nobody has looked at. The amount received is what remains of the
            // expected sum after both groups.
            unconfirmed += mobile;
            ++unconfirmedCount;
        }
    }

    // Expenses are matched with the rules by category, not one by one. With rules for LOYER and
    // ELECTRICITE, and 120000 and 31000 spent there, the recurring part is 151000, even if some of
    // it was a single purchase.
    QSet<QString> recurring;
    for (const QJsonValue& rule : store.list(QStringLiteral("expense-rules/") + shopId))
        recurring.insert(rule.toObject().value("category").toString());
    double recurringSpent = 0;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        recurringSpent += recurring.contains(it.key()) ? it.value() : 0;

    // The order of the blocks below is the order of the advice: customers first, then suppliers,
    // then stock. A block without a cause adds nothing, so the list may be empty.
    QJsonArray actions;
    if (!late.isEmpty())
        actions.append(QJsonObject { { "code", "CHASE_CUSTOMERS" },
            { "text",
                QStringLiteral("Relancez %1 : %2 en retard depuis %3 jours.")
                    .arg(late.first().name, moneyText(late.first().late))
                    .arg(late.first().oldestDue.daysTo(end)) } });
    // One action per supplier with an overdue amount, read back from the lines built by
    // suppliersOf.
    for (const QJsonValue& debt : suppliers.value("debts").toArray())
        if (debt.toObject().value("overdue").toDouble() > 0)
            actions.append(QJsonObject { { "code", "PAY_SUPPLIERS" },
                { "text",
                    QStringLiteral("Réglez la facture en retard de %1.")
                        .arg(debt.toObject().value("supplierName").toString()) } });
    // This call gets no date, so stock value and shortages are those of the moment of the request,
    // whichever month is asked for.
    const StockFigures stock = stockFigures(store, shopId);
    if (stock.out > 0)
        actions.append(QJsonObject { { "code", "RESTOCK" },
            { "text", QStringLiteral("Recommandez les %1 produit(s) en rupture.").arg(stock.out) } });

    // Sales on credit bring no money yet, so they are taken off, while repayments and layaway
    // deposits are added: 1000000 - 135000 + 142000 + 45000 gives 1052000.
    const double cashIn = f.salesTotal - f.creditGranted + repaid + deposits;
    const double cashOut = spent + suppliersPaid;
    const QString label = monthLabel(start);
    // Most amounts that may have decimals are rounded here and not earlier. The time in
    // generatedAt is derived, five in the morning after the month's last day, so it does not
    // change between requests. The reference ends with the last word of the shop's name in
    // capitals: "Boutique Akwa" for February 2026 gives BM-2026-02-AKWA. The average basket is
    // kept to two decimals and is 0 when there are no sales.
    QJsonObject statement {
        { "shopId", shopId },
        { "shopName", shopName },
        { "month", monthKey(start) },
        { "monthLabel", label },
        { "generatedAt", utc(QDateTime(end.addDays(1), QTime(5, 0))) },
        { "closedOn", isoDay(end) },
        { "reference",
            QStringLiteral("BM-%1-%2").arg(monthKey(start), shopName.section(QLatin1Char(' '), -1).toUpper()) },
        { "ownerName", demo.ownerName() },
        { "ownerPhone", owner.value("phone") },
        { "ownerEmail", owner.value("email") },
        { "currency", "XAF" },
        { "profitIsPartial", !f.withoutCost.isEmpty() },
        { "productsWithoutPurchasePrice", int(f.withoutCost.size()) },
        { "unclosedCashSessions", unclosed },
        { "salesCount", f.salesCount },
        { "revenue", f.revenue },
        { "averageBasket", f.salesCount > 0 ? std::round(f.salesTotal / f.salesCount * 100) / 100 : 0.0 },
        { "soldLineCount", f.lines },
        { "servicesRevenue", f.servicesRevenue },
        { "goodsRevenue", f.revenue - f.servicesRevenue },
        { "paymentSplits", splits },
        { "costOfGoodsSold", std::round(f.cost) },
        { "expenses", spent },
        { "stockLosses", lost },
        { "profit", std::round(profit) },
        { "expensesByCategory", expensesByCategory },
        { "creditOutstandingStart", owedAtStart },
        { "creditGranted", f.creditGranted },
        { "creditRepaid", repaid },
        { "creditOutstandingEnd", owedAtEnd },
        { "creditOverdue", overdueAtEnd },
        { "overdueCustomersCount", int(late.size()) },
        { "layawayDepositsReceived", deposits },
        { "layawayHandedOverCount", handed },
        { "layawayHandedOverAmount", handedAmount },
        { "layawayCancelledCount", cancelled },
        { "layawayRefunded", 0 },
        { "layawayOutstandingStart", layawayStart },
        { "layawayOutstandingEnd", layawayEnd },
        { "layawayActiveCount", activeAtEnd },
        { "creditShareOfSales", ratio(f.creditGranted, f.salesTotal) },
        { "recoveryRate", ratio(repaid, owedAtStart + f.creditGranted) },
        { "stockValue", std::round(stock.value) },
        { "productCount", stock.products },
        { "lowStockCount", stock.low },
        { "outOfStockCount", stock.out },
        { "cashClosingsCount", closings },
        { "cashDiscrepancyTotal", gaps },
        { "cashClosingsBeyondThreshold", beyond },
        { "cashAlertThreshold", 2000 },
        { "returnsCount", f.returnsCount },
        { "returnsRefunded", f.refunded },
        { "returnsCredited", f.credited },
        { "cancellationsCount", f.cancellations },
        { "cancellationsTotal", f.cancelledTotal },
        { "discountsGiven", f.discounts },
        { "topByRevenue", topLines(f, false) },
        { "topByMargin", topLines(f, true) },
        { "dormantProductCount", int(dormantNames.size()) },
        { "dormantProductNames", QJsonArray::fromStringList(dormantNames.mid(0, 3)) },
        { "dormantValue", std::round(dormantValue) },
        { "dormantValueIsPartial", false },
        { "quantitiesByUnit", quantities },
        { "salesBySeller", bySeller },
        { "suppliers", suppliers },
        { "expiringSoon",
            QJsonObject { { "count", int(expiringLines.size()) }, { "value", expiringValue },
                { "valueIsPartial", false }, { "lines", expiringLines } } },
        { "customersToChase", toChase },
        { "title", QString(QStringLiteral("Bilan de ") + label) },
        { "body",
            QStringLiteral("%1 ventes pour %2, bénéfice estimé %3.")
                .arg(f.salesCount)
                .arg(moneyText(f.revenue), moneyText(profit)) },
        { "actions", actions },
        { "merchandiseExpenses", byCategory.value(QStringLiteral("MARCHANDISES")) },
        { "merchandisePurchasesPaid", suppliersPaid },
        { "grossMarginRate", ratio(f.revenue - f.cost, f.revenue) },
        { "netMarginRate", ratio(profit, f.revenue) },
        { "cashIn", std::round(cashIn) },
        { "cashOut", std::round(cashOut) },
        { "cashNet", std::round(cashIn - cashOut) },
        { "dailySales", days },
        { "daysWithoutSales", withoutSales },
        { "weekdayRevenue", weekdays },
        { "bestWeekday", bestWeekday },
        { "recurringExpenses", recurringSpent },
        { "recurringShareOfExpenses", ratio(recurringSpent, spent) },
        { "savingsContributions", contributions },
        { "savingsWithdrawals", withdrawals },
        { "savingsPlaced", placed },
        { "savingsByInstitution", savingsByInstitution },
        { "toWatch",
            QJsonObject { { "creditAging", creditAging }, { "mobileMoneyExpected", mobileExpected },
                { "mobileMoneyUnconfirmed", unconfirmed }, { "mobileMoneyUnconfirmedCount", unconfirmedCount },
                { "mobileMoneyNotReceived", notReceived }, { "mobileMoneyNotReceivedCount", notReceivedCount },
                { "priceChangedCount", 0 }, { "priceBelowCatalogue", 0 }, { "priceAboveCatalogue", 0 } } },
    };
    // The key is absent when no day had a sale, so a reader must not count on it.
    if (bestDay.isValid())
        statement.insert("bestDay",
            QJsonObject { { "day", isoDay(bestDay) }, { "salesCount", f.days.value(bestDay).sales },
                { "revenue", f.days.value(bestDay).revenue } });
    // Computed straight from the sales, so the oldest month on offer also gets its comparison,
    // although the month before it is not in the list.
    const MonthHeadline before = headlineOf(store, shopId, start.addMonths(-1));
    // Besides leaving out an empty comparison, this keeps the division by before.salesCount below
    // from being a division by zero.
    if (before.salesCount > 0) {
        const double basket = f.salesCount > 0 ? f.salesTotal / f.salesCount : 0;
        statement.insert("previous",
            QJsonObject { { "month", monthKey(start.addMonths(-1)) }, { "monthLabel", monthLabel(start.addMonths(-1)) },
                { "salesCount", before.salesCount }, { "revenue", before.revenue },
                { "profit", std::round(before.profit) }, { "profitIsPartial", before.partial },
                { "stockValue", std::round(stock.value) },
                { "revenueChange", relativeChange(f.revenue, before.revenue) },
                { "profitChange", relativeChange(profit, before.profit) },
                { "salesCountChange", relativeChange(f.salesCount, before.salesCount) },
                { "averageBasketChange", relativeChange(basket, before.salesTotal / before.salesCount) } });
    }
    return statement;
}

// One short line per month, newest first as in statementMonths. It uses the headline figures,
// which avoids building whole statements for the list.
QJsonArray statementList(DemoStore& store, const QString& shopId)
{
    QJsonArray list;
    for (const QDate& start : statementMonths()) {
        const MonthHeadline h = headlineOf(store, shopId, start);
        // The detail route answers 404 on the same condition, so a month in this list can be
        // opened. Both tests must stay alike.
        if (h.salesCount == 0)
            continue;
        // Midnight after the month's last day, the same instant as closing in statementOf, so both
        // show the same debt.
        double owed = creditOutstandingAt(store, shopId, QDateTime(monthEnd(start).addDays(1), QTime(0, 0)));
        list.append(QJsonObject { { "month", monthKey(start) }, { "monthLabel", monthLabel(start) },
            { "closedOn", isoDay(monthEnd(start)) }, { "currency", "XAF" }, { "salesCount", h.salesCount },
            { "revenue", h.revenue }, { "profit", std::round(h.profit) }, { "creditOutstandingEnd", owed } });
    }
    return list;
}

} // namespace

void installDemoMonthlyStatements(DemoApi& demo)
{
    // The handlers copy this pointer and the shop id because they run after the loop has ended;
    // the DemoApi object must outlive them.
    DemoApi* api = &demo;
    for (const QString& shopId : shopIds()) {
        const QString path = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/monthly-statements");
        demo.server().on("GET", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(statementList(api->store(), shopId));
        });
        demo.server().on("GET", path + QStringLiteral("/*"), [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            // Adds a day to the last part of the path: "2026-02" becomes 2026-02-01. Text that is
            // not a month gives an invalid date, which is not in the list of months and so ends in
            // the 404.
            const QDate start = QDate::fromString(r.path.section(u'/', -1) + QStringLiteral("-01"), Qt::ISODate);
            // The month is looked up first, so the sales figures are not computed for a month that
            // is not on offer.
            if (!statementMonths().contains(start) || headlineOf(api->store(), shopId, start).salesCount == 0)
                return DemoApi::message(404, QStringLiteral("Aucun bilan pour ce mois."));
            return FakeResponse::json(statementOf(*api, shopId, start));
        });
    }
}

namespace {

// The fixtures below: a statement with every section, and plain months, for the statement's own tests.
const QString boutique = QStringLiteral("shop-demo-1");

// Keeps the amount as written, whereas amountOf above rounds it.
QJsonObject montant(const char* key, double amount)
{
    return { { "key", key }, { "amount", amount } };
}

QJsonObject produitMonthlyStatements(const char* name, double quantity, const char* unit, double amount)
{
    return { { "productName", name }, { "quantity", quantity }, { "unitLabel", unit }, { "amount", amount } };
}

// The share is divided by 1845500, the revenue of the full fixture below, so both must change
// together; it is not rounded. A null name leaves the key out, as statementOf does for a seller
// whose name is not known.
QJsonObject vendeur(const QJsonValue& name, int sales, double revenue, double returned, double margin)
{
    QJsonObject line { { "salesCount", sales }, { "revenue", revenue }, { "returned", returned },
        { "net", revenue - returned }, { "share", revenue / 1'845'500.0 }, { "margin", margin } };
    if (!name.isNull())
        line.insert("sellerName", name);
    return line;
}

} // namespace

// A month with fixed dates and figures, so a test gets the same statement whatever the day or the
// state of the demo store.
QJsonObject bilanMensuelDeDemo()
{
    QJsonArray jours;
    // Each seventh day is closed, which makes the four days of daysWithoutSales. The others vary
    // by formula: day 1 has 14 + 1 = 15 sales and 58000 + 4100 = 62100 in revenue. The day number
    // is padded to two digits to keep the date valid.
    for (int d = 1; d <= 28; ++d) {
        const bool ferme = d % 7 == 0;
        jours.append(QJsonObject { { "day", QStringLiteral("2026-02-%1").arg(d, 2, 10, QLatin1Char('0')) },
            { "salesCount", ferme ? 0 : 14 + d % 5 }, { "revenue", ferme ? 0 : 58'000 + 4'100 * (d % 6) } });
    }
    // Many of these figures depend on one another, so changing one means following it through.
    // Profit is 1845500 - 1290000 - 268000 - 14500 = 273000, credit at the end is 210000 + 135000
    // - 142000 = 203000, and both the payment splits and the weekdays add up to the revenue. Some
    // entries lack keys, such as a supplier and a customer without a name, or carry an empty code,
    // so a reader of the statement meets incomplete lines. The keys lateArrivals, stockValueChange
    // and stockValueDelta are not set by statementOf.
    return QJsonObject {
        { "shopId", boutique },
        { "shopName", "Boutique Akwa" },
        { "month", "2026-02" },
        { "monthLabel", "février 2026" },
        { "generatedAt", "2026-03-02T05:00:00Z" },
        { "closedOn", "2026-02-28" },
        { "reference", "BM-2026-02-AKWA" },
        { "ownerName", "Awa Diallo" },
        { "ownerPhone", "+237690001122" },
        { "ownerEmail", " awa@boutique-akwa.cm " },
        { "currency", "XAF" },
        { "profitIsPartial", true },
        { "productsWithoutPurchasePrice", 3 },
        { "unclosedCashSessions", 1 },
        { "salesCount", 412 },
        { "revenue", 1'845'500 },
        { "averageBasket", 4479.37 },
        { "soldLineCount", 1268 },
        { "servicesRevenue", 36'000 },
        { "goodsRevenue", 1'809'500 },
        { "paymentSplits",
            QJsonArray { montant("CASH", 1'120'000), montant("ORANGE_MONEY", 402'500), montant("MTN_MOMO", 188'000),
                montant("CREDIT", 135'000) } },
        { "costOfGoodsSold", 1'290'000 },
        { "expenses", 268'000 },
        { "stockLosses", 14'500 },
        { "profit", 273'000 },
        { "expensesByCategory",
            QJsonArray { montant("LOYER", 120'000), montant("SALAIRE", 90'000), montant("ELECTRICITE", 31'000),
                montant("TRANSPORT", 18'000), montant("DIVERS", 9'000) } },
        { "creditOutstandingStart", 210'000 },
        { "creditGranted", 135'000 },
        { "creditRepaid", 142'000 },
        { "creditOutstandingEnd", 203'000 },
        { "creditOverdue", 86'500 },
        { "overdueCustomersCount", 5 },
        { "layawayDepositsReceived", 45'000 },
        { "layawayHandedOverCount", 2 },
        { "layawayHandedOverAmount", 38'000 },
        { "layawayCancelledCount", 1 },
        { "layawayRefunded", 5'000 },
        { "layawayOutstandingStart", 60'000 },
        { "layawayOutstandingEnd", 62'000 },
        { "layawayActiveCount", 4 },
        { "creditShareOfSales", 0.073 },
        { "recoveryRate", 0.4116 },
        { "stockValue", 2'450'000 },
        { "productCount", 186 },
        { "lowStockCount", 12 },
        { "outOfStockCount", 4 },
        { "cashClosingsCount", 24 },
        { "cashDiscrepancyTotal", -3'500 },
        { "cashClosingsBeyondThreshold", 1 },
        { "cashAlertThreshold", 2'000 },
        { "returnsCount", 6 },
        { "returnsRefunded", 9'500 },
        { "returnsCredited", 4'000 },
        { "cancellationsCount", 3 },
        { "cancellationsTotal", 12'500 },
        { "discountsGiven", 21'750 },
        { "topByRevenue",
            QJsonArray { produitMonthlyStatements("Riz parfumé 25 kg", 38, "SAC", 646'000),
                produitMonthlyStatements("Huile Diamaor 5 L", 52, "BIDON", 338'000),
                produitMonthlyStatements("Sucre en morceaux", 120, "BOITE", 96'000) } },
        { "topByMargin",
            QJsonArray { produitMonthlyStatements("Huile Diamaor 5 L", 52, "BIDON", 62'400),
                produitMonthlyStatements("Savon Azur", 140, "PIECE", 35'000),
                produitMonthlyStatements("Riz parfumé 25 kg", 38, "SAC", 30'400) } },
        { "dormantProductCount", 9 },
        { "dormantProductNames", QJsonArray { "Bougies parfumées", "Cirage noir", "Piles AAA" } },
        { "quantitiesByUnit",
            QJsonArray { QJsonObject { { "unitLabel", "PIECE" }, { "quantity", 846 } },
                QJsonObject { { "unitLabel", "KG" }, { "quantity", 212.5 } },
                QJsonObject { { "unitLabel", "SAC" }, { "quantity", 38 } } } },
        { "salesBySeller",
            QJsonArray { vendeur("Awa Diallo", 96, 512'000, 6'000, 81'000),
                vendeur(QJsonValue::Null, 40, 160'000, 0, 20'500), vendeur("Jean Kamga", 71, 301'500, 3'500, 50'100),
                vendeur("Brice Etoa", 55, 240'000, 0, 38'000), vendeur("Mireille Ngo", 48, 208'000, 0, 33'000),
                vendeur("Paul Essomba", 35, 150'000, 4'000, 22'000), vendeur("Sandrine Mbida", 30, 128'000, 0, 19'000),
                vendeur("Thierry Fouda", 22, 90'000, 0, 12'900), vendeur("Lucie Abena", 15, 56'000, 0, 8'000) } },
        { "suppliers",
            QJsonObject { { "purchased", 980'000 }, { "paid", 720'000 }, { "outstanding", 415'000 },
                { "overdue", 125'000 }, { "overdueSuppliers", 1 }, { "supplierCount", 2 },
                { "debts",
                    QJsonArray { QJsonObject { { "supplierName", "Sodécoton Distribution" }, { "outstanding", 290'000 },
                                     { "overdue", 125'000 }, { "oldestDueDate", "2026-02-10" }, { "invoiceCount", 2 } },
                        QJsonObject { { "outstanding", 125'000 }, { "overdue", 0 }, { "invoiceCount", 1 } } } } } },
        { "expiringSoon",
            QJsonObject { { "count", 3 }, { "value", 46'500 }, { "valueIsPartial", true },
                { "lines",
                    QJsonArray {
                        QJsonObject { { "productName", "Yaourt Dolait" }, { "expiryDate", "2026-02-27" },
                            { "quantity", 18 }, { "unitLabel", "Pot" }, { "value", 9'000 }, { "daysLeft", -1 } },
                        QJsonObject { { "productName", "Lait Guigoz" }, { "expiryDate", "2026-03-12" },
                            { "quantity", 6 }, { "unitLabel", "Boîte" }, { "value", 37'500 }, { "daysLeft", 12 } },
                        QJsonObject { { "productName", "Pain de mie" }, { "quantity", 4 }, { "daysLeft", 3 } } } } } },
        { "customersToChase",
            QJsonArray { QJsonObject { { "customerName", "Rose Ngo Bessala" }, { "amountDue", 48'000 },
                             { "oldestDueDate", "2026-01-15" }, { "daysLate", 44 }, { "salesCount", 3 } },
                QJsonObject { { "customerName", "Ibrahim Sali" }, { "amountDue", 23'500 }, { "daysLate", 12 },
                    { "salesCount", 1 } },
                QJsonObject { { "amountDue", 15'000 }, { "daysLate", 0 }, { "salesCount", 2 } } } },
        { "title", "Bilan de février 2026" },
        { "body", "Un mois solide." },
        { "lateArrivals",
            QJsonObject {
                { "salesCount", 2 }, { "salesTotal", 8'500 }, { "expensesCount", 1 }, { "expensesTotal", 3'000 } } },
        { "dormantValue", 84'000 },
        { "dormantValueIsPartial", true },
        { "actions",
            QJsonArray { QJsonObject { { "code", "CHASE_CUSTOMERS" },
                             { "text", "Relancez Rose Ngo Bessala : 48 000 FCFA en retard depuis 44 jours." } },
                QJsonObject {
                    { "code", "PAY_SUPPLIERS" }, { "text", "Réglez la facture en retard de Sodécoton Distribution." } },
                QJsonObject { { "code", "" }, { "text", "Fermez la caisse ouverte le 14 février." } } } },
        { "merchandiseExpenses", 45'000 },
        { "merchandisePurchasesPaid", 765'000 },
        { "grossMarginRate", 0.301 },
        { "netMarginRate", 0.148 },
        { "previous",
            QJsonObject { { "month", "2026-01" }, { "monthLabel", "janvier 2026" }, { "salesCount", 371 },
                { "revenue", 1'612'000 }, { "profit", -48'000 }, { "profitIsPartial", false },
                { "stockValue", 2'130'000 }, { "revenueChange", 0.1449 }, { "profitChange", 6.6875 },
                { "salesCountChange", 0.1105 }, { "averageBasketChange", 0.004 } } },
        { "cashIn", 1'612'000 },
        { "cashOut", 1'128'000 },
        { "cashNet", 484'000 },
        { "dailySales", jours },
        { "daysWithoutSales", 4 },
        { "bestDay", QJsonObject { { "day", "2026-02-14" }, { "salesCount", 31 }, { "revenue", 126'500 } } },
        { "weekdayRevenue", QJsonArray { 212'000, 236'500, 248'000, 251'000, 297'500, 392'000, 208'500 } },
        { "bestWeekday", 6 },
        { "recurringExpenses", 151'000 },
        { "recurringShareOfExpenses", 0.5634 },
        { "savingsContributions", 100'000 },
        { "savingsWithdrawals", 25'000 },
        { "savingsPlaced", 475'000 },
        { "savingsByInstitution",
            QJsonArray { montant("Tontine Mama Rose", 60'000), montant("Crédit du Sahel", 40'000) } },
        { "toWatch",
            QJsonObject {
                { "creditAging",
                    QJsonArray { QJsonObject { { "bucket", "CURRENT" }, { "amount", 116'500 }, { "customers", 7 } },
                        QJsonObject { { "bucket", "UP_TO_30" }, { "amount", 38'500 }, { "customers", 2 } },
                        QJsonObject { { "bucket", "OVER_90" }, { "amount", 48'000 }, { "customers", 1 } } } },
                { "mobileMoneyExpected", 590'500 }, { "mobileMoneyUnconfirmed", 12'000 },
                { "mobileMoneyUnconfirmedCount", 2 }, { "mobileMoneyNotReceived", 5'000 },
                { "mobileMoneyNotReceivedCount", 1 }, { "priceChangedCount", 4 }, { "priceBelowCatalogue", 2'500 },
                { "priceAboveCatalogue", 0 } } },
        { "stockValueChange", 0.1502 },
        { "stockValueDelta", 320'000 },
    };
}

// A plain month for which the caller chooses revenue and profit. The month must be written as
// yyyy-MM, since dates are made by adding to it; day 28 exists in each month. Optional parts such
// as suppliers, actions or the previous month are left out.
QJsonObject bilanMensuelSimpleDeDemo(const QString& month, const QString& label, double revenue, double profit)
{
    // Expenses are worked out backwards so that the profit comes out as asked: with a revenue of
    // 1000000 and a profit of 100000, the cost is 720000 and the expenses 180000. A profit above
    // 28 % of the revenue would make them negative. The credit figures agree as well: 180000 +
    // 120000 - 90000 = 210000.
    return QJsonObject {
        { "shopId", boutique },
        { "shopName", "Boutique Akwa" },
        { "month", month },
        { "monthLabel", label },
        { "generatedAt", QString(month + QStringLiteral("-28T05:00:00Z")) },
        { "closedOn", QString(month + QStringLiteral("-28")) },
        { "currency", "XAF" },
        { "salesCount", 300 },
        { "revenue", revenue },
        { "averageBasket", revenue / 300 },
        { "soldLineCount", 1 },
        { "costOfGoodsSold", revenue * 0.72 },
        { "expenses", revenue * 0.28 - profit },
        { "profit", profit },
        { "creditOutstandingStart", 180'000 },
        { "creditGranted", 120'000 },
        { "creditRepaid", 90'000 },
        { "creditOutstandingEnd", 210'000 },
        { "stockValue", 2'130'000 },
        { "productCount", 180 },
        { "cashClosingsCount", 22 },
    };
}
