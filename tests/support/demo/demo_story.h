#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class DemoApi;
class DemoStore;

// The demo's one story: the records every demo route reads and writes (catalogues, sales, tills, customers,
// expenses), and the figures the screens show, each computed from them. Dates are the server's: instants
// travel as UTC ISO-8601 and count in the day of local time.
namespace demo_story {

QString utc(const QDateTime& at);
QDateTime localTime(const QJsonValue& text);
QDate localDay(const QJsonValue& text);
QString isoDay(const QDate& day);
// The first day of the month of `day`, and the last.
QDate monthStart(const QDate& day);
QDate monthEnd(const QDate& day);
// The demo shops, in the order they were made.
const QStringList& shopIds();
QString shopName(DemoApi& demo, const QString& shopId);
// When the shop's day began: the till opens at 7:00, or half an hour ago before that.
QDateTime dayStart(const QDateTime& now);

// Where each kind of record lives in the store, per shop: under "<kind>/<shop id>".
struct ShopRecords
{
    const char* kind;
    QJsonArray& operator()(DemoStore& store, const QString& shopId) const;
};
inline constexpr ShopRecords products { "products" };
inline constexpr ShopRecords variants { "variants" };
inline constexpr ShopRecords batches { "batches" };
inline constexpr ShopRecords sales { "sales" }; // newest first
inline constexpr ShopRecords tills { "tills" }; // newest first
inline constexpr ShopRecords customers { "customers" };
inline constexpr ShopRecords expenses { "expenses" }; // newest first
inline constexpr ShopRecords supplierInvoices { "supplier-invoices" };
inline constexpr ShopRecords stockMovements { "stock-movements" }; // newest first
inline constexpr ShopRecords layaways { "layaways" };
inline constexpr ShopRecords savings { "savings" }; // newest first
// The index of the object whose "id" is `id`, or -1.
qsizetype indexOfId(const QJsonArray& list, const QString& id);

// What an item sells, as a key: its product, variant and part.
QString articleOf(const QJsonObject& item);

// What one unit of a sold item is, from the shop's catalogue: its product, or its variant or part.
struct PricedItem
{
    bool known = false;
    QString productName;
    QString category;
    QString variantLabel;
    QString unit;
    double unitPrice = 0;
    std::optional<double> unitCost;
    bool service = false;
};
PricedItem priceOf(DemoStore& store, const QString& shopId, const QJsonObject& item);
// Moves the stock of what an item sells (its product, variant or part) by `change`.
void moveStock(DemoStore& store, const QString& shopId, const QJsonObject& item, double change);
// Moves the stock of what an item sells and, for a product itself, notes the movement in the shop's history with
// the balance after it (a sale, a return, a count...). Returns the movement (empty for a variant or a part).
QJsonObject noteStockMovement(DemoStore& store, const QString& shopId, const QJsonObject& item, const QString& type,
    double change, const QDateTime& at, const QJsonObject& by, const QJsonObject& extra = {});
// Notes a past movement without touching the stock; its balance is worked out by rebalanceStockMovements.
QJsonObject notePastStockMovement(DemoStore& store, const QString& shopId, const QJsonObject& item, const QString& type,
    double change, const QDateTime& at, const QJsonObject& by, const QJsonObject& extra = {});
// Orders a shop's movement history newest first and works each balance back from the catalogue's stock now.
void rebalanceStockMovements(DemoStore& store, const QString& shopId);

// The sale the server records from a counter's body: every line at the catalogue's price (a free-price
// line at the price it carries), the discount, the credit part and the change worked out. Not stored.
QJsonObject saleFromBody(DemoApi& demo, const QString& shopId, const QJsonObject& body, const QDateTime& createdAt,
    const QJsonObject& seller);
// A stored sale as the server answers it: what depends on today (overdue, rights of cancellation and return,
// the total after returns) worked out.
QJsonObject servedSale(DemoApi& demo, const QJsonObject& sale);
// What a customer still owes on the sale.
double amountDueOf(const QJsonObject& sale);

// The till's report, worked out from what happened while it was open: its sales, repayments, refunds,
// expenses, layaway payments, supplier payments and savings taken from or put back into the drawer.
QJsonObject withTillReport(DemoStore& store, const QJsonObject& session);

// What a shop sold over a span of days (both included).
struct ProductSold
{
    QString name;
    QString unit;
    double quantity = 0;
    double revenue = 0;
    double margin = 0;
};
struct SellerSold
{
    int sales = 0;
    double revenue = 0; // before returns
    double returned = 0;
    double margin = 0; // returns taken off
};
struct DaySold
{
    int sales = 0;
    double revenue = 0; // the day's returns taken off
};
// The figures of a span as the home, the trends and the statements give them: the returns recorded in the span
// are taken off its revenue (the day's, the product's) and, for what went back on the shelf, off its cost.
struct SalesFigures
{
    int salesCount = 0;
    double revenue = 0;
    double salesTotal = 0; // the sales' totals, before returns
    double cost = 0;
    double discounts = 0;
    double servicesRevenue = 0;
    double creditGranted = 0;
    int lines = 0;
    QStringList withoutCost; // products sold that have no purchase price
    QList<QPair<QString, double>> byMethod; // in the order of the payment methods
    int cancellations = 0;
    double cancelledTotal = 0;
    int returnsCount = 0;
    double refunded = 0;
    double credited = 0;
    double returnsTotal = 0;
    QHash<QString, ProductSold> products; // by product
    QHash<QString, SellerSold> sellers; // by user
    QMap<QDate, DaySold> days;

    double profit() const { return revenue - cost; }
    // The days on which something was sold.
    int sellingDays() const;
    QJsonObject returnsJson() const;
};
SalesFigures salesFigures(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to);

// Money out of the shop over a span of days: expenses by category, and the value of the stock lost.
double expensesBetween(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to,
    QMap<QString, double>* byCategory = nullptr);
double stockLossesBetween(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to);

// One credit sale still owed.
struct OpenCredit
{
    QString saleId;
    QString customerId;
    double creditAmount = 0;
    double amountDue = 0;
    QDate dueDate;
    QDateTime createdAt;
};
// The shop's credit sales still owed, earliest due first; with `customerId`, only that customer's.
QList<OpenCredit> openCredits(DemoStore& store, const QString& shopId, const QString& customerId = {});
// What the shop's active customers owe, and the part of it past due.
struct CustomerDebts
{
    double total = 0;
    double overdue = 0;
    int customersOwing = 0;
    int customersOverdue = 0;
};
CustomerDebts customerDebts(DemoStore& store, const QString& shopId);
// What the customer still owed on a sale at an instant (repayments and credit returns made before it taken off):
// nothing for a cash or cancelled sale, or one made after.
double owedOnSaleAt(const QJsonObject& sale, const QDateTime& at);
// The age bracket of a debt by its days past due, as the receivables and the statements write it ("UP_TO_30").
QString agingBucket(qint64 daysLate);
// Every age bracket, the newest debts first.
const QStringList& agingBuckets();
// What was owed on credit sales at an instant (repayments and credit returns made before it taken off).
double creditOutstandingAt(DemoStore& store, const QString& shopId, const QDateTime& at, double* overdue = nullptr);
// Credit repaid over a span of days.
double creditRepaidBetween(DemoStore& store, const QString& shopId, const QDate& from, const QDate& to);

// What a product holds, as the catalogue screens count it: complete units from its parts for a composed
// product, its active variants' stock for a product with variants, else its own stock.
double stockOnHand(DemoStore& store, const QString& shopId, const QJsonObject& product);

// The catalogue's stock as the stock screen counts it: every active product (its "Tous"), the ones at or
// under their minimum (its "Stock bas", out of stock included), the ones out of stock (its "Épuisés"), and
// the value of what is on hand at purchase price.
struct StockFigures
{
    int products = 0;
    int low = 0;
    int out = 0;
    double value = 0;
    QJsonArray lowProducts; // {productId, name, currentStock, minStock}
};
StockFigures stockFigures(DemoStore& store, const QString& shopId);

// What each seller of every shop sold over a span of days, by user.
QHash<QString, SellerSold> sellerFigures(DemoStore& store, const QDate& from, const QDate& to);

// The products that sold before and not since `idleDays` days, the most money asleep first.
struct DormantProduct
{
    QString productId;
    QString name;
    double stock = 0;
    QDate lastSale;
    int daysIdle = 0;
    double value = 0;
};
QList<DormantProduct> dormantProducts(DemoStore& store, const QString& shopId, int idleDays = 21);

// An amount as the demo's own texts write it: "186 500 FCFA".
QString moneyText(double amount);

} // namespace demo_story
