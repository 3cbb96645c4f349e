/*
 * Plays a shop's day against DemoApi, the demo backend served inside the test process, and checks
 * that what one screen or endpoint reports agrees with the others. Each test builds its own
 * DemoDay, signs in, then acts through the client's repositories, through raw API reads or, in the
 * two tests that call startApplication, through the real window. Sales are recorded on the device,
 * flushed to the demo and read back, so the figures compared are the server's. The demo day
 * already holds sales and debts, so several tests read the figures first and check by how much
 * they move.
 */
#include "app/app_routes.h"
#include "app/quarnet_app.h"
#include "core/formatting/user_display_name.h"
#include "core/network/api_client.h"
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "demo/demo_story.h"
#include "demo_api.h"
#include "design/app_theme.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/data/inventory_repository.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/cash_session_repository.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/data/sales_repository.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "shared/widgets/text_form_field.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <cmath>

namespace tst_demo_story {

namespace {

// Id of the shop the sales are made in. It is also the prefix of that shop's product ids, which
// the tests build as akwa + "-p7".
const QString akwa = QStringLiteral("shop-demo-1");

// The demo API behind a real container, signed in as one of its people.
struct DemoDay
{
    // The declaration order matters: demo is built on t.server, so t must come before it. Members
    // are destroyed in reverse, which takes the demo down while the container and the database
    // still exist.
    TemporaryDatabase database;
    TestContainer t;
    std::unique_ptr<DemoApi> demo;

    std::unique_ptr<QuarnetApp> app;

    // With a state file the demo can be stopped and resumed on the same path; the tests that never
    // restart it pass none. The database is opened here so that it is ready before a test reads
    // its first provider.
    explicit DemoDay(const QString& stateFile = {}) : demo(std::make_unique<DemoApi>(t.server, stateFile))
    {
        database.open();
    }
    // The window goes first, then the pending work is waited for while the container and the demo
    // are still alive to finish it. Left to the members' own destruction, that work could outlive
    // what it uses.
    ~DemoDay()
    {
        app.reset();
        QVERIFY(waitUntilQuiet());
    }

    // The application as it starts, on the demo's own day.
    void startApplication()
    {
        // The clock is set before the application is built, so that the first thing it computes
        // already falls on today, the day whose sales these tests ask for.
        t.clock.setNow(QDateTime::currentDateTime());
        installApplication(t.container);
        app = std::make_unique<QuarnetApp>(t.container, applicationRoutes());
        app->resize(1280, 720);
        app->show();
    }
    // Finds a widget by object name among those on show, since a hidden one may bear the same
    // name. Returns null when none is visible, which lets the QTRY macros poll it until a screen
    // appears or goes. Needs startApplication first.
    QWidget* visible(const QString& name) const
    {
        for (QWidget* w : app->findChildren<QWidget*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Waits for the identifier field only: the password field and the button are taken to be there
    // with it. It returns right after the click, so the caller must wait for something the
    // signed-in screen shows. A timeout here leaves this helper only, not the test that called it.
    void signInOnScreen(const QString& identifier, const QString& password) const
    {
        QTRY_VERIFY(qobject_cast<TextFormField*>(visible("loginIdentifierField")));
        qobject_cast<TextFormField*>(visible("loginIdentifierField"))->edit()->setText(identifier);
        qobject_cast<TextFormField*>(visible("loginPasswordField"))->edit()->setText(password);
        QTest::mouseClick(visible("loginButton"), Qt::LeftButton);
    }

    // Signs in through the repositories, without a window. The second step brings the shops the
    // account is given into the local list, which is what localShops reads afterwards.
    void signIn(const QString& identifier = DemoApi::ownerEmail, const QString& password = DemoApi::ownerPassword)
    {
        await(t.container.read(authRepositoryProvider).login(identifier, password));
        await(t.container.read(shopRepositoryProvider).refreshFromBackend());
    }
    // Returns the body alone. A refused request leaves as an HttpError thrown from await, so a
    // test that expects a refusal uses statusOf instead.
    QJsonValue get(const QString& path, const QUrlQuery& query = {})
    {
        return await(t.container.read(apiClientProvider).get(path, query)).data;
    }
    // For bodies that are a JSON object. An array would come out as an empty object here, so lists
    // are read with get and toArray.
    QJsonObject object(const QString& path) { return get(path).toObject(); }
    // The status a signed-in request gets.
    int statusOf(const QString& path)
    {
        // An accepted request gives its status in the reply, a refused one in the HttpError.
        // Anything else thrown becomes -1, which can match no HTTP status.
        try {
            return await(t.container.read(apiClientProvider).get(path)).status;
        } catch (const HttpError& error) {
            return error.status();
        } catch (...) {
            return -1; // refused on the device: the session is over
        }
    }
    // Sells a cart at the counter, as the counter records and sends it; returns the sale the history then starts
    // with.
    Sale sell(const QList<CartLine>& lines, const QList<SalePayment>& payments,
        std::optional<SaleDiscount> discount = std::nullopt, std::optional<QString> till = std::nullopt,
        std::optional<double> cashReceived = std::nullopt)
    {
        // Follows the device's own path: recordSale stores the sale, flushPending sends it, and
        // the history read back gives the sale as the server priced it. Taking the first entry
        // relies on the history listing the newest sale first.
        SalesRepository& sales = t.container.read(salesRepositoryProvider);
        await(sales.recordSale({ akwa, lines, payments, discount, std::nullopt, std::nullopt, till, cashReceived }));
        await(sales.flushPending());
        // On failure QCOMPARE runs a bare return, which would not compile in a function that
        // returns a Sale; the lambda gives it a void function to leave. A sale left unsent
        // therefore marks the test as failed, but sell still goes on and returns the first of the
        // history.
        [&] { QCOMPARE(await(sales.unsentSales(akwa)).nombre, 0); }();
        return await(sales.listSales(akwa)).data.first();
    }
    // Sells a cart on the slate of the shop's first active customer, due in a week.
    Sale sellOnCredit(const QList<CartLine>& lines, double total, const QString& till)
    {
        // The customer is read straight from the demo's store, not through the API. One without an
        // "active" field counts as active, and the first match is kept because the id is no longer
        // empty after it.
        QString customerId;
        for (const QJsonValue& c : demo_story::customers(demo->store(), akwa))
            if (customerId.isEmpty() && c.toObject().value("active").toBool(true))
                customerId = c.toObject().value("id").toString();
        // The whole total is a single CREDIT payment, so no money enters the till. The customer
        // and the due date go with it, since a debt needs someone who owes it and a day to be late
        // from.
        SalesRepository& sales = t.container.read(salesRepositoryProvider);
        await(sales.recordSale({ akwa, lines, { SalePayment { total, QStringLiteral("CREDIT"), std::nullopt } },
            std::nullopt, customerId, QDate::currentDate().addDays(7), till, std::nullopt }));
        await(sales.flushPending());
        return await(sales.listSales(akwa)).data.first();
    }
    ShopDashboard dashboard()
    {
        return await(t.container.read(dashboardRepositoryProvider).fetchDashboard(akwa, true)).data;
    }
    // Dereferences the current session, so it may be called only while a till is open. After a
    // close, tests ask fetchCurrent or fetchSessions directly.
    CashSession till() { return *await(t.container.read(cashSessionRepositoryProvider).fetchCurrent(akwa)); }
    // Every sale of the shop's history made today, page after page.
    QList<Sale> salesOfToday()
    {
        // Asks for pages from 0 up until one comes back shorter than pageSize. When the day's
        // count is an exact multiple of pageSize, one more request is made and its empty page ends
        // the loop.
        QList<Sale> all;
        SalesQuery query { 0, QDate::currentDate(), QDate::currentDate(), std::nullopt, std::nullopt };
        for (;; ++query.page) {
            const QList<Sale> page = await(t.container.read(salesRepositoryProvider).listSales(akwa, query)).data;
            all += page;
            if (page.size() < SalesRepository::pageSize)
                return all;
        }
    }
};

// Builds a line from ids alone, the id serving as the name too. The variant and the part are set
// only when given, so that a plain product is not sent with an empty id for either.
CartLine lineOf(const QString& productId, double quantity, const QString& variantId = {}, const QString& partId = {},
    std::optional<double> freePrice = std::nullopt)
{
    CartLine line;
    line.productId = productId;
    line.productName = productId;
    // What the device believes a unit costs: the server prices every line but a free-price one itself.
    line.unitPrice = freePrice.value_or(1);
    // This flag is what sets the typed price apart from the placeholder of 1. If the server took
    // the device's price for an ordinary line, the expected unit prices, such as 300 for -p7,
    // would not be met.
    line.freePrice = freePrice.has_value();
    line.currency = QStringLiteral("XAF");
    line.quantity = quantity;
    if (!variantId.isEmpty())
        line.variantId = variantId;
    if (!partId.isEmpty())
        line.partId = partId;
    return line;
}

// A counter's cart, for the data tables.
struct Cart
{
    // Gives the lines a type of their own that QTest can carry in a table column, once it is
    // declared as a metatype below.
    QList<CartLine> lines;
};

// Adds up the amounts whatever the method; an empty list gives 0.
double sumOf(const QList<QPair<QString, double>>& amounts)
{
    double total = 0;
    for (const auto& [method, amount] : amounts)
        total += amount;
    return total;
}

} // namespace
} // namespace tst_demo_story

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// namespace is closed before it and opened again after. It must also come before the first
// addColumn<Cart>.
Q_DECLARE_METATYPE(tst_demo_story::Cart)

namespace tst_demo_story {

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one of the same name. No state is kept in the class: each row gets a fresh DemoDay, so
// the tests can run in any order.
class TestDemoStory : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the theme is already on the application when a test
    // opens the window.
    void initTestCase() { AppTheme::install(*qApp); }

    // unitPrices follows the order of the cart's lines, and total is what remains to pay after any
    // discount. In the first row, one at 300 and one at 650 make 950.
    void everySaleIsPricedFromTheShopsCatalogue_data()
    {
        QTest::addColumn<Cart>("cart");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("unitPrices");
        QTest::newRow("salt and spaghetti, outside the old price table")
            << Cart { { lineOf(akwa + "-p7", 1), lineOf(akwa + "-p8", 1) } } << QString() << 950.0
            << QList<double> { 300, 650 };
        // The twelve pieces are charged 4275 each: 12 x 4275 = 51300. The price comes back per
        // piece, not for the carton.
        QTest::newRow("a whole carton of rice, its twelve pieces")
            << Cart { { lineOf(akwa + "-pf0", 12) } } << QString() << 51300.0 << QList<double> { 4275 };
        QTest::newRow("a sack of broken rice, by the kilogram")
            << Cart { { lineOf(akwa + "-p2", 50) } } << QString() << 21000.0 << QList<double> { 420 };
        // The variant's own price applies to both units: 2 x 5500 = 11000.
        QTest::newRow("a size with its own price") << Cart { { lineOf(akwa + "-tshirt", 2, akwa + "-tshirt-v8") } }
                                                   << QString() << 11000.0 << QList<double> { 5500 };
        // The line names the packet as its product and the single cigarette as its part, so the
        // quantity of 3 counts pieces: 3 x 100 = 300.
        QTest::newRow("cigarettes by the piece")
            << Cart { { lineOf(akwa + "-cigarettes", 3, {}, akwa + "-cigarette") } } << QString() << 300.0
            << QList<double> { 100 };
        QTest::newRow("a free-price service at the price typed")
            << Cart { { lineOf(akwa + "-p57", 1, {}, {}, 2000) } } << QString() << 2000.0 << QList<double> { 2000 };
        // Two at 4500 make 9000, and ten per cent off leaves 8100. The unit price is still
        // expected at 4500, because the discount is taken on the sale and not on its lines.
        QTest::newRow("ten per cent off two bags of rice")
            << Cart { { lineOf(akwa + "-p1", 2) } } << QStringLiteral("PERCENTAGE") << 8100.0 << QList<double> { 4500 };
    }

    void everySaleIsPricedFromTheShopsCatalogue()
    {
        QFETCH(Cart, cart);
        QFETCH(QString, discount);
        QFETCH(double, total);
        QFETCH(QList<double>, unitPrices);
        DemoDay day;
        day.signIn();
        // The payment is exactly the expected total, so a server that priced the cart otherwise
        // would fail the checks on the total or on the settlement. The discount column carries
        // only the type; its value is 10 for any row that has one.
        const Sale sale = day.sell(cart.lines, { SalePayment { total, QStringLiteral("CASH"), std::nullopt } },
            discount.isEmpty() ? std::nullopt : std::optional(SaleDiscount { discount, 10 }));
        QCOMPARE(sale.totalAmount, total);
        QCOMPARE(sale.items.size(), unitPrices.size());
        for (int i = 0; i < unitPrices.size(); ++i)
            QCOMPARE(sale.items[i].unitPrice, unitPrices[i]);
        // Paid what it costs: settled, nothing adjusted.
        QVERIFY(sale.settled);
        QVERIFY(!sale.priceAdjustment);
    }

    // Reads the till and the home before and after a cash sale, a credit sale and a refund, then
    // closes the till. The expectations are differences from the first reading, so that reading
    // has to be taken before anything is sold.
    void tillDashboardAndHistoryAgreeAfterASaleARefundAndAClose()
    {
        DemoDay day;
        day.signIn();
        const CashSession open = day.till();
        // Guards the dereferences below: the total is told to the owner, who is signed in here,
        // but not to every role.
        QVERIFY(open.expectedCash);
        const ShopDashboard before = day.dashboard();

        // Salt and two spaghetti paid with 2 000 in cash, salt on a customer's slate, then one spaghetti brought
        // back for its money.
        const Sale sale = day.sell({ lineOf(akwa + "-p7", 1), lineOf(akwa + "-p8", 2) },
            { SalePayment { 1600, QStringLiteral("CASH"), std::nullopt } }, std::nullopt, open.clientSessionId, 2000);
        // One at 300 and two at 650 make 1600; from the 2000 handed over, 400 goes back as change.
        QCOMPARE(sale.totalAmount, 1600.0);
        QVERIFY(sale.changeGiven);
        QCOMPARE(*sale.changeGiven, 400.0);
        const Sale onCredit = day.sellOnCredit({ lineOf(akwa + "-p7", 1) }, 300, open.clientSessionId);
        QCOMPARE(onCredit.creditAmount, 300.0);
        // One of the two spaghetti is returned against the first sale, under a fresh id made on
        // the device. The sale that comes back has its net reduced: 1600 - 650 = 950.
        const Sale returned
            = await(day.t.container.read(salesRepositoryProvider)
                        .recordReturn({ ReturnedItem { akwa + "-p8", std::nullopt, std::nullopt, 1, false } },
                            ReturnOutcome::refund, QUuid::createUuid().toString(QUuid::WithoutBraces), sale.id, akwa));
        QVERIFY(returned.netTotalAmount);
        QCOMPARE(*returned.netTotalAmount, 950.0);

        // The home: two tickets more, the day's sales already less the 650 refunded, as its notice says.
        const ShopDashboard after = day.dashboard();
        QCOMPARE(after.salesCountToday, before.salesCountToday + 2);
        QCOMPARE(after.returnsToday.refunded, before.returnsToday.refunded + 650);
        QCOMPARE(after.returnsToday.total, before.returnsToday.total + 650);
        QCOMPARE(after.returnsToday.count, before.returnsToday.count + 1);
        // The credit sale counts in full although nothing was paid yet, and the refund comes off
        // the same day: 1600 + 300 - 650, so 1250 more than before.
        QCOMPARE(after.revenueToday, before.revenueToday + 1600 + 300 - 650);
        // Its sparkline ends on the same day's figure.
        QVERIFY(!after.dailySales.isEmpty());
        QCOMPARE(after.dailySales.last().revenue, after.revenueToday);

        // The history lists the tickets at their totals: the home's figure is their sum less the day's returns.
        double sold = 0, taken = 0;
        // sold adds up whole tickets, credit included, while taken keeps only the payments that
        // brought money in. Cancelled sales are left out of both, and of the count.
        int count = 0;
        for (const Sale& s : day.salesOfToday()) {
            if (s.cancelled)
                continue;
            sold += s.totalAmount;
            ++count;
            for (const SalePayment& p : s.payments)
                if (p.method != QLatin1String("CREDIT") && p.method != QLatin1String("LAYAWAY"))
                    taken += p.amount;
        }
        QCOMPARE(count, after.salesCountToday);
        QCOMPARE(sold - after.returnsToday.total, after.revenueToday);

        // The till: the same tickets; only the money taken is listed by payment method, never the slate; the
        // drawer expects the cash sale less the refund.
        const CashSession till = day.till();
        QCOMPARE(*till.salesCount, *open.salesCount + 2);
        // Holds because the open till covers the whole day's tickets, those made before this test
        // included.
        QCOMPARE(*till.salesCount, after.salesCountToday);
        QCOMPARE(*till.cashSales, *open.cashSales + 1600);
        QCOMPARE(*till.cashRefunds, *open.cashRefunds + 650);
        QCOMPARE(*till.cashRefunds, after.returnsToday.refunded);
        // The drawer gained 2000, gave back 400 in change and then 650 for the return: 950 more.
        // The credit sale adds nothing to it.
        QCOMPARE(*till.expectedCash, *open.expectedCash + 950);
        for (const auto& [method, amount] : *till.revenueByPaymentMethod)
            QVERIFY2(method != QLatin1String("CREDIT") && method != QLatin1String("LAYAWAY"), qPrintable(method));
        QCOMPARE(sumOf(*till.revenueByPaymentMethod), taken);
        // Only the 1600 of the cash sale is added. The 650 refunded does not come off this list;
        // it shows in cashRefunds and in the expected cash.
        QCOMPARE(sumOf(*till.revenueByPaymentMethod), sumOf(*open.revenueByPaymentMethod) + 1600);

        // Closed 500 short: the closed till keeps its report, and the gap is against what it expected.
        CashSessionRepository& tills = day.t.container.read(cashSessionRepositoryProvider);
        // DemoDay sets this clock only in startApplication, so a test that closes a till without
        // the window has to move it forward itself.
        day.t.clock.setNow(QDateTime::currentDateTime().addSecs(1)); // the device closes it now
        await(tills.closeSession(open.clientSessionId, std::nullopt, akwa, *till.expectedCash - 500));
        await(tills.flushPending());
        // With the till closed there is no current session, so day.till() must not be called from
        // here on.
        QVERIFY(!await(tills.fetchCurrent(akwa)));
        const CashSession closed = await(tills.fetchSessions(akwa)).first();
        QCOMPARE(closed.clientSessionId, open.clientSessionId);
        QVERIFY(closed.closedAt);
        QCOMPARE(*closed.expectedCash, *till.expectedCash);
        // The gap is the cash counted less the cash expected, hence negative when money is
        // missing.
        QCOMPARE(*closed.discrepancy, -500.0);
        QCOMPARE(*closed.salesCount, after.salesCountToday);
        QCOMPARE(day.dashboard().revenueToday, after.revenueToday);

        // One owner, one name: the home greets her, the history signs her tickets and the till her opening and
        // closing by the same person.
        const QString owner = QStringLiteral("Awa Mbarga");
        const QJsonObject me = day.object("/api/me");
        // An absent name becomes an empty string, which can't equal the owner's, so a missing name
        // fails the comparison instead of being dereferenced.
        QCOMPARE(greetingName(
                     me.value("email").toString(), me.value("firstName").toString(), me.value("lastName").toString())
                     .value_or(QString()),
            owner);
        // Counted so that the loop can't pass by finding neither sale: both of them must be in the
        // history and be signed by her.
        int signedByHer = 0;
        for (const Sale& s : day.salesOfToday())
            if (s.id == sale.id || s.id == onCredit.id) {
                QCOMPARE(displayNameFromEmail(s.createdByUserEmail).value_or(QString()), owner);
                ++signedByHer;
            }
        QCOMPARE(signedByHer, 2);
        QCOMPARE(displayNameFromEmail(closed.openedByEmail).value_or(QString()), owner);
        QCOMPARE(displayNameFromEmail(closed.closedByEmail).value_or(QString()), owner);
        // One person did both, so the sentence names her email once for the opening and the
        // closing together.
        QCOMPARE(*closed.auteurs(), QStringLiteral("Ouverte et clôturée par ") + *closed.openedByEmail);
    }

    void onlyTheOwnerAndTheManagerAreToldWhatTheDrawerShouldHold_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("toldTheTotal");
        // The owner and the manager sign in by email, the employee by phone number, so the rows
        // also go through both kinds of identifier.
        QTest::newRow("the owner") << QString(DemoApi::ownerEmail) << QString(DemoApi::ownerPassword) << true;
        QTest::newRow("the manager") << "brice@zelvora.test"
                                     << "Brice2026!" << true;
        QTest::newRow("the employee counts blind") << "+237677112233"
                                                   << "Jean2026!" << false;
    }

    void onlyTheOwnerAndTheManagerAreToldWhatTheDrawerShouldHold()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(bool, toldTheTotal);
        DemoDay day;
        day.signIn(identifier, password);
        const CashSession open = day.till();
        // What is withheld arrives as an unset value, not as a zero, so it is the presence of the
        // three figures that is tested.
        QCOMPARE(open.expectedCash.has_value(), toldTheTotal);
        QCOMPARE(open.cashSales.has_value(), toldTheTotal);
        QCOMPARE(open.revenueByPaymentMethod.has_value(), toldTheTotal);

        // Closed after his count: the gap is not his to read either.
        CashSessionRepository& tills = day.t.container.read(cashSessionRepositoryProvider);
        day.t.clock.setNow(QDateTime::currentDateTime().addSecs(1));
        // The count is given without looking at what is expected, as the employee has to do it.
        // The amount itself does not matter; it only has to come back unchanged.
        await(tills.closeSession(open.clientSessionId, std::nullopt, akwa, 12345));
        await(tills.flushPending());
        const CashSession closed = await(tills.fetchSessions(akwa)).first();
        QCOMPARE(closed.clientSessionId, open.clientSessionId);
        QVERIFY(closed.countedCash);
        QCOMPARE(*closed.countedCash, 12345.0);
        // The count is told to all three accounts, but the gap only to those who know the total:
        // with the count and the gap, the expected cash could be worked out.
        QCOMPARE(closed.expectedCash.has_value(), toldTheTotal);
        QCOMPARE(closed.discrepancy.has_value(), toldTheTotal);
    }

    // A composed product sold whole is booked on its parts, as the device counts it: one story before and after
    // the sending.
    void aComposedProductSoldWholeIsBookedOnItsParts()
    {
        DemoDay day;
        day.signIn();
        CatalogRepository& catalog = day.t.container.read(catalogRepositoryProvider);
        const QString packet = akwa + QStringLiteral("-cigarettes");
        // Refreshes from the server before reading, so each call sees what the server has booked
        // and not only the device's own count. Gives -1 when the packet is not in the list, which
        // makes the check on the starting stock fail.
        const auto units = [&] {
            await(catalog.refreshFromBackend(akwa, true));
            for (const Product& p : await(catalog.localProducts(akwa)))
                if (p.id == packet)
                    return p.stockOnHand();
            return -1.0;
        };
        const double before = units();
        // At least one whole packet must be in stock, or the sale below would not show a clean
        // drop of one.
        QVERIFY(before >= 1);
        day.sell({ lineOf(packet, 1) }, { SalePayment { 1500, QStringLiteral("CASH"), std::nullopt } });
        QCOMPARE(units(), before - 1);
    }

    // Counts the stock three ways: from the device's products, from the low-stock list and from
    // the home's summary. The products are refreshed first, so that they reflect the same stock as
    // the server's summary.
    void theHomeCountsTheStockAsTheStockScreenDoes()
    {
        DemoDay day;
        day.signIn();
        CatalogRepository& catalog = day.t.container.read(catalogRepositoryProvider);
        await(catalog.refreshFromBackend(akwa, true));
        const QList<Product> products = await(catalog.localProducts(akwa));
        int out = 0, low = 0;
        for (const Product& p : products) {
            // Services and inactive products never count as out of stock, though both are part of
            // the total number of products below.
            out += p.active && !p.isService && p.stockOnHand() <= 0 ? 1 : 0;
            low += p.isLowStock() ? 1 : 0;
        }
        const StockSummary stock = day.dashboard().stockSummary;
        // "Tous (n)", "Stock bas (n)" and "Épuisés (n)" of the stock screen.
        QCOMPARE(stock.totalProducts, int(products.size()));
        QCOMPARE(stock.lowStockCount,
            int(await(day.t.container.read(inventoryRepositoryProvider).listLowStock(akwa)).size()));
        QCOMPARE(stock.lowStockCount, low);
        QCOMPARE(stock.outOfStockCount, out);
        // Keeps the comparison above from passing merely because both sides are zero.
        QVERIFY(out > 0);
    }

    void eachUserIsServedOnlyTheShopsAssignedToThem_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("shops");
        // The ids are listed in sorted order, since the test sorts what it is served before
        // comparing.
        QTest::newRow("the owner") << QString(DemoApi::ownerEmail) << QString(DemoApi::ownerPassword)
                                   << QStringList { "shop-demo-1", "shop-demo-2" };
        QTest::newRow("the manager of both") << "brice@zelvora.test"
                                             << "Brice2026!" << QStringList { "shop-demo-1", "shop-demo-2" };
        QTest::newRow("an employee of one") << "+237677112233"
                                            << "Jean2026!" << QStringList { "shop-demo-1" };
    }

    void eachUserIsServedOnlyTheShopsAssignedToThem()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QStringList, shops);
        DemoDay day;
        day.signIn(identifier, password);
        QStringList served;
        // Reads the local list that signIn has just filled from the backend.
        for (const Shop& shop : await(day.t.container.read(shopRepositoryProvider).localShops()))
            served << shop.id;
        served.sort();
        QCOMPARE(served, shops);
        // Another shop's data is refused, not only left out of the list.
        for (const QString& shop : { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") })
            QCOMPARE(day.statusOf(QStringLiteral("/api/shops/") + shop + QStringLiteral("/sales")),
                shops.contains(shop) ? 200 : 403);
    }

    void theApplicationShowsAnEmployeeTheShopsTheServerGives()
    {
        DemoDay day;
        day.startApplication();
        day.signInOnScreen("+237677112233", "Jean2026!");
        const auto find = [&day](const QString& name) { return day.visible(name); };
        QTRY_VERIFY(find("boutique-shop-demo-1"));
        // The absence of the second shop means something only once all loading has ended; before
        // that it could simply not have arrived yet.
        QVERIFY(waitUntilQuiet());
        QVERIFY(!find("boutique-shop-demo-2"));

        // Given the grocery too, he sees it at the next reading; taken off the shop he had, he no longer sees it.
        const auto assign = [&day](const QJsonArray& shops) {
            // Changes the user in the demo's own store, while his session goes on. toObject
            // returns a copy, so the changed object has to be assigned back through the reference
            // to reach the store.
            for (QJsonValueRef user : day.demo->store().list("users"))
                if (user.toObject().value("id") == QLatin1String("user-demo-employee")) {
                    QJsonObject jean = user.toObject();
                    jean.insert("shopIds", shops);
                    user = jean;
                }
        };
        assign({ "shop-demo-1", "shop-demo-2" });
        // The assignment changes on the server alone; the window learns of it when this click
        // makes it read the shops again.
        QTest::mouseClick(find("actualiser"), Qt::LeftButton);
        QTRY_VERIFY(find("boutique-shop-demo-2"));
        QVERIFY(find("boutique-shop-demo-1"));
        assign({ "shop-demo-2" });
        QTest::mouseClick(find("actualiser"), Qt::LeftButton);
        // The list is drawn again: the first shop gone and the second back, not the empty list between.
        QTRY_VERIFY(!find("boutique-shop-demo-1") && find("boutique-shop-demo-2"));
    }

    // Compares the endpoints' JSON directly, so that a figure can't be evened out by the client's
    // own parsing. Nothing is sold in between, which keeps the readings comparable.
    void everyScreenTellsOneStory()
    {
        DemoDay day;
        day.signIn();
        const QString shop = QStringLiteral("/api/shops/") + akwa;
        const QJsonObject dashboard = day.object(shop + "/dashboard");
        const QJsonObject advice = day.object(shop + "/advice");
        const QJsonObject receivables = day.object(shop + "/customers/receivables");
        const QJsonArray reminders = day.get(shop + "/customers/due-reminders").toArray();
        const QJsonObject forecast = day.object(shop + "/cash-forecast");

        // One owner, whatever the screen.
        const QString owner = QStringLiteral("Awa Mbarga");
        for (const QJsonValue& account : day.get(shop + "/mobile-payment-accounts").toArray())
            QCOMPARE(account.toObject().value("holderName").toString(), owner);
        // Only the start is compared, since the signatory may carry more than the name.
        QVERIFY(day.object(shop + "/invoice-settings").value("signatory").toString().startsWith(owner));
        const QJsonArray months = day.get(shop + "/monthly-statements").toArray();
        QVERIFY(!months.isEmpty());
        // addMonths falls back to the month's last day when needed: from 31 March it gives the end
        // of February, so the month is still right. The list is expected to start with this latest
        // finished month.
        const QString lastMonth = QDate::currentDate().addMonths(-1).toString("yyyy-MM");
        QCOMPARE(months.first().toObject().value("month").toString(), lastMonth);
        const QJsonObject statement = day.object(shop + "/monthly-statements/" + lastMonth);
        QCOMPARE(statement.value("ownerName").toString(), owner);

        // The month's sales are the same on the home and in the advice; the week's, the home's last seven days.
        const QJsonObject trend = advice.value("salesTrend").toObject();
        QCOMPARE(trend.value("month").toObject().value("currentRevenue").toDouble(),
            dashboard.value("revenueMonth").toDouble());
        double lastSevenDays = 0;
        for (const QJsonValue& d : dashboard.value("dailySales").toArray())
            lastSevenDays += d.toObject().value("revenue").toDouble();
        QCOMPARE(trend.value("week").toObject().value("currentRevenue").toDouble(), lastSevenDays);

        // The debts: the late ones of the advice are the late reminders; what customers owe is the same
        // everywhere, and the forecast counts on no more than that.
        QStringList late, overdue;
        for (const QJsonValue& d : advice.value("overdueDebts").toArray())
            late << d.toObject().value("saleId").toString();
        for (const QJsonValue& r : reminders)
            if (r.toObject().value("overdue").toBool())
                overdue << r.toObject().value("saleId").toString();
        // Without at least one late debt, two empty lists would compare equal and prove nothing.
        // The comparison of lists also requires both to be in the same order.
        QVERIFY(!late.isEmpty());
        QCOMPARE(late, overdue);
        // One amount owed, reached four ways: the receivables' total, the home's debt, the
        // customers' balances added up and the forecast's list to collect.
        const double owed = receivables.value("totalOwed").toDouble();
        QCOMPARE(dashboard.value("customerDebt").toObject().value("totalOutstanding").toDouble(), owed);
        double balances = 0;
        for (const QJsonValue& c : day.get(shop + "/customers").toArray())
            balances += c.toObject().value("balance").toDouble();
        QCOMPARE(balances, owed);
        double toCollect = 0;
        for (const QJsonValue& c : forecast.value("toCollect").toArray())
            toCollect += c.toObject().value("balance").toDouble();
        QCOMPARE(toCollect, owed);
        QVERIFY(forecast.value("collectionsInHorizon").toDouble() <= owed);
        QVERIFY(forecast.value("historyDays").toInt() >= 28);

        // Last month's statement counts the sales the history lists for that month.
        const QDate first = QDate::fromString(lastMonth + "-01", Qt::ISODate);
        double sold = 0;
        int count = 0;
        // Reads the whole month in pages of 50. The last day is found by going to the first of the
        // next month and back one day, so it is right for any month length. The end is judged on
        // the raw page, cancelled sales included; judging it on the sales kept could stop too
        // early.
        for (int page = 0;; ++page) {
            const QJsonArray sales = day.get(shop + "/sales",
                                            QUrlQuery { { "page", QString::number(page) }, { "size", "50" },
                                                { "from", first.toString(Qt::ISODate) },
                                                { "to", first.addMonths(1).addDays(-1).toString(Qt::ISODate) } })
                                         .toArray();
            for (const QJsonValue& s : sales)
                if (!s.toObject().value("cancelled").toBool()) {
                    sold += s.toObject().value("totalAmount").toDouble();
                    ++count;
                }
            if (sales.size() < 50)
                break;
        }
        // Its sellers' sales are the history's tickets; its revenue, their net once the month's returns are off.
        double bySellers = 0, net = 0;
        for (const QJsonValue& seller : statement.value("salesBySeller").toArray()) {
            bySellers += seller.toObject().value("revenue").toDouble();
            net += seller.toObject().value("net").toDouble();
        }
        QCOMPARE(statement.value("salesCount").toInt(), count);
        // Sales by seller are gross and match the tickets' totals; the statement's revenue is the
        // sum of the nets. The two differ by the month's returns.
        QCOMPARE(bySellers, sold);
        QCOMPARE(statement.value("revenue").toDouble(), net);
        QCOMPARE(months.first().toObject().value("revenue").toDouble(), net);
    }

    void aRestartOfTheDemoKeepsTheSignedInUserAndTheDay()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("zelvora-demo.json"));
        DemoDay day(file);
        // The folder is new and the file not there yet, so the demo has nothing to resume.
        QVERIFY(!day.demo->resumed());
        day.signIn();
        const Sale sale
            = day.sell({ lineOf(akwa + "-p7", 2) }, { SalePayment { 600, QStringLiteral("CASH"), std::nullopt } });
        const ShopDashboard before = day.dashboard();
        const CashSession till = day.till();

        // The demo API stops and starts again on the same file.
        day.demo.reset();
        day.demo = std::make_unique<DemoApi>(day.t.server, file);
        QVERIFY(day.demo->resumed());
        // Answered with the session opened before the restart: no new sign-in is made, so the demo
        // must have kept it.
        QCOMPARE(day.object("/api/me").value("id").toString(), QStringLiteral("user-demo-owner"));
        const Sale first = await(day.t.container.read(salesRepositoryProvider).listSales(akwa)).data.first();
        QCOMPARE(first.id, sale.id);
        QVERIFY(first.documentNumber && sale.documentNumber);
        QCOMPARE(*first.documentNumber, *sale.documentNumber);
        QCOMPARE(day.dashboard().revenueToday, before.revenueToday);
        QCOMPARE(day.till().clientSessionId, till.clientSessionId);
        QCOMPARE(*day.till().expectedCash, *till.expectedCash);
        // The numbering goes on.
        const Sale next
            = day.sell({ lineOf(akwa + "-p7", 1) }, { SalePayment { 300, QStringLiteral("CASH"), std::nullopt } });
        // The first two characters are a prefix and the rest is the number. The next sale must
        // take the very next one, so the counter is part of what is saved.
        QCOMPARE(next.documentNumber->mid(2).toInt(), sale.documentNumber->mid(2).toInt() + 1);

        // Another day's state is left aside: a new day, its sessions gone.
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QJsonObject state = QJsonDocument::fromJson(saved.readAll()).object();
        saved.close();
        // Only the day is changed, so that the date alone can be the reason why the state is not
        // taken up again.
        state.insert("day", QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
        saved.write(QJsonDocument(state).toJson());
        saved.close();
        day.demo.reset();
        day.demo = std::make_unique<DemoApi>(day.t.server, file);
        QVERIFY(!day.demo->resumed());
        // Any answer but 200 will do: the server may refuse the request, or the device may give up
        // by itself, which statusOf reports as -1.
        QVERIFY(day.statusOf("/api/me") != 200);
    }

    void theApplicationStaysSignedInAcrossARestartOfTheDemo()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("zelvora-demo.json"));
        DemoDay day(file);
        day.startApplication();
        day.signInOnScreen(DemoApi::ownerEmail, DemoApi::ownerPassword);
        const auto find = [&day](const QString& name) { return day.visible(name); };
        // Both shops belong to the owner, so the second one on show means that the sign-in and the
        // first loading went through.
        QTRY_VERIFY(find("boutique-shop-demo-2"));
        QVERIFY(waitUntilQuiet());

        day.demo.reset();
        day.demo = std::make_unique<DemoApi>(day.t.server, file);
        // Forgets the requests made so far, among them those of the sign-in, so that the counts
        // below concern only what follows the restart.
        day.t.server.clearRequests();
        QTest::mouseClick(find("actualiser"), Qt::LeftButton);
        QTRY_VERIFY(day.t.server.count("GET", "/api/organizations/org-demo/shops") >= 1);
        // Waits for the end of all requests, so that a token refresh arriving late would still be
        // counted below.
        QVERIFY(waitUntilQuiet());
        // The tokens it holds are still good: nothing to refresh, still signed in.
        QCOMPARE(day.t.server.count("POST", "/api/auth/refresh"), 0);
        QVERIFY(await(day.t.container.read(sessionStoreProvider).isLoggedIn()));
        QVERIFY(!find("loginScreen"));
        QVERIFY(find("boutique-shop-demo-1") && find("boutique-shop-demo-2"));
    }
};

QUARNET_TEST(TestDemoStory)

} // namespace tst_demo_story

#include "tst_demo_story.moc"
