/*
 * Drives the advice screen in a test window, from a fake server answer or from local products to
 * the labels the user reads. The fixture opens a database, signs in and shows the screen, then
 * waits for its end-of-loading signal before a test looks at a widget. The tests cover the order
 * and wording of the sections, a refresh whose answer cannot be read, advice given offline, and
 * openers that are still downloading when the screen is closed.
 */
#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "features/advice/data/advice_providers.h"
#include "features/advice/presentation/advice_screen.h"
#include "produit_de_test.h"
#include "screen_test.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/stale_data_banner.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_advice_screen {

namespace {

const QString advicePath = QStringLiteral("/api/shops/shop-1/advice");

// Only the id and the idle days vary, because the idle days decide the section. Two of these at
// 1000 each agree with the dormantValue of 2000 in the bundle.
QJsonObject dormant(const QString& id, int daysIdle)
{
    return { { "productId", id }, { "productName", QString("Produit " + id) }, { "currentStock", 3 },
        { "daysIdle", daysIdle }, { "lastSaleDate", "2026-01-10" }, { "immobilizedValue", 1000 } };
}

// The values sit on the limits the screen has to tell apart: stock at zero, below zero and merely
// low, idle for 30 and 31 days, and a week whose previous revenue is 0 with no changePercent. The
// invoice carries a supplier id but no name.
QJsonObject bundle()
{
    return { { "currency", "XAF" },
        { "lowStockAlerts",
            QJsonArray {
                QJsonObject { { "productId", "a" }, { "productName", "A" }, { "currentStock", 0 }, { "minStock", 5 } },
                QJsonObject { { "productId", "b" }, { "productName", "B" }, { "currentStock", -2 }, { "minStock", 5 } },
                QJsonObject {
                    { "productId", "c" }, { "productName", "C" }, { "currentStock", 3 }, { "minStock", 5 } } } },
        { "soonOutOfStock",
            QJsonArray { QJsonObject { { "productId", "d" }, { "productName", "D" }, { "currentStock", 4 },
                { "soldPerDay", 8 }, { "daysOfStockLeft", 0.5 } } } },
        { "dormantProducts", QJsonArray { dormant("vieux", 31), dormant("moins", 30) } },
        { "overdueSupplierInvoices",
            QJsonArray { QJsonObject { { "invoiceId", "fac-1" }, { "supplierId", "sup-1" }, { "amountDue", 5000 },
                { "dueDate", "2026-02-20" } } } },
        { "salesTrend",
            QJsonObject { { "month",
                              QJsonObject { { "currentRevenue", 1000 }, { "previousRevenue", 900 },
                                  { "changePercent", 12.345 }, { "direction", "UP" } } },
                { "week",
                    QJsonObject { { "currentRevenue", 100 }, { "previousRevenue", 0 }, { "direction", "FLAT" } } } } },
        { "dormantValue", 2000 } };
}

struct Fixture
{
    // Members are built in this order: the database is opened to give local its reference before
    // the container exists, and the harness takes the container's clock. Reordering them would use
    // a member before it is built.
    TemporaryDatabase db;
    LocalDatabase& local;
    TestContainer t;
    ScreenHarness harness;
    // Becomes null by itself when the screen is destroyed, which the closing test uses as its
    // proof.
    QPointer<AdviceScreen> screen;

    explicit Fixture(bool online = true) : local(db.open()), t(online), harness(QSize(1280, 720), t.clock)
    {
        t.signIn();
    }
    void open()
    {
        screen = new AdviceScreen(t.container, boutiqueDeTest());
        // The spy is attached before the screen is shown, since loading may end during show and
        // the signal would then be missed.
        QSignalSpy loaded(screen.data(), &AdviceScreen::chargementTermine);
        harness.show(screen, "conseils");
        // The count is looked at first because wait only sees a later emission; if the signal has
        // already come, waiting would last until the ceiling and fail.
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // A missing label gives an empty string, so a comparison with a real text fails cleanly
    // instead of dereferencing null.
    QString text(const QString& name) const
    {
        auto* l = harness.find<QLabel>(name);
        return l ? l->text() : QString();
    }
    // Hidden widgets are left out, so the result is what the user can see and not all that was
    // built.
    int count(const QString& name) const
    {
        int n = 0;
        for (QWidget* w : screen->findChildren<QWidget*>(name))
            n += w->isVisible() ? 1 : 0;
        return n;
    }
};

} // namespace

class TestAdviceScreen : public QObject
{
    Q_OBJECT
private slots:
    void sectionsComeMostUrgentFirst()
    {
        Fixture f;
        f.t.server.on("GET", advicePath, FakeResponse::json(bundle()));
        f.open();
        // Products a and b, at 0 and -2: a negative stock counts as out of stock.
        QCOMPARE(f.text("conseils-rupture-nombre"), QString("2"));
        // Product c, at 3 for a minimum of 5, and product d, with half a day left, share this
        // section although they come from two lists of the answer.
        QCOMPARE(f.text("conseils-bientot-rupture-nombre"), QString("2"));
        QVERIFY(f.harness.shows("Moins d’un jour de stock — il en reste 4, vous en vendez 8 par jour"));
        // The limit lies between the two products: 31 idle days fall under the month, 30 still
        // under the 20 days.
        QCOMPARE(f.text("conseils-dormants-mois-nombre"), QString("1"));
        QCOMPARE(f.text("conseils-dormants-20-jours-nombre"), QString("1"));
        QVERIFY(f.harness.find("conseil-stock-qui-dort"));
        QVERIFY(f.harness.shows("immobilisés dans 2 produits"));
        QVERIFY(f.harness.shows("Fournisseur inconnu"));
        // 12.345 is shown with one decimal and an explicit plus sign.
        QCOMPARE(f.text("conseils-variation"), QString("+12.3 %"));
        // The week has a previous revenue of 0 and no percentage, so a sentence takes the place of
        // a figure.
        QVERIFY(f.harness.shows("Pas encore de comparaison possible"));
        QVERIFY(!f.harness.find("conseils-locaux"));
        // Only the calendar day counts: a due date at 23:00 today is due today, and one at 08:00
        // the day before is already overdue.
        QCOMPARE(AdviceScreen::libelleEcheance(QDateTime(QDate(2026, 3, 2), QTime(23, 0)), QDate(2026, 3, 2)),
            QString("échéance aujourd’hui"));
        QCOMPARE(AdviceScreen::libelleEcheance(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), QDate(2026, 3, 2)),
            QString("échéance dépassée le 01/03/2026"));
    }

    void anUnreadableAnswerShowsTheLastCopyAsStale()
    {
        Fixture f;
        f.t.server.on("GET", advicePath, FakeResponse::json(bundle()));
        f.open();
        QVERIFY(!f.harness.find<StaleDataBanner>(QString()) || !f.screen->fromCache());
        QJsonObject broken = bundle();
        // Qt's JSON classes are values, so this is a copy. The changed invoice has to be put back
        // into the bundle, or the answer would still be readable.
        QJsonObject invoice = broken.value("overdueSupplierInvoices").toArray().first().toObject();
        invoice.remove("supplierId");
        broken.insert("overdueSupplierInvoices", QJsonArray { invoice });
        f.t.server.on("GET", advicePath, FakeResponse::json(broken));
        // A new spy, attached after the first load, so that only the refresh can satisfy the wait
        // below.
        QSignalSpy loaded(f.screen.data(), &AdviceScreen::chargementTermine);
        QVERIFY(f.harness.click("conseils-actualiser"));
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.screen->fromCache());
        QVERIFY(!f.screen->findChildren<StaleDataBanner*>().isEmpty());
        QCOMPARE(f.screen->advice()->overdueSupplierInvoices.size(), 1);
    }

    void offlineWithoutACopyTheProductsAdviseAndADeletedOneIsNotFound()
    {
        Fixture f(false);
        const QDateTime now = f.t.clock.now();
        // Writes straight to the local table. The rows must be there before open, because offline
        // the screen draws its advice from them when it loads.
        const auto add = [&f](const QString& id, double stock, double minimum, std::optional<QDateTime> expiry) {
            await(f.local.insert("products", produitDeTest(id, stock, minimum, expiry).toRow()));
        };
        add("bas", 2, 5, std::nullopt);
        add("bientot", 10, 1, now.addDays(3));
        add("perime", 10, 1, now.addDays(-7));
        f.open();
        QVERIFY(f.harness.find("conseils-locaux"));
        QCOMPARE(f.count("conseil-stock-bas"), 1);
        QCOMPARE(f.count("conseil-peremption"), 2);
        QStringList details;
        for (QLabel* l : f.screen->findChildren<QLabel*>("conseil-peremption-detail"))
            details.append(l->text());
        // The product that expired a week ago comes before the one that expires in three days,
        // although it was inserted after it.
        QCOMPARE(details,
            (QStringList { "Périme le " + now.addDays(-7).toString("dd/MM/yyyy"),
                "Périme le " + now.addDays(3).toString("dd/MM/yyyy") }));

        // A product gone from the device and the server: one forced read of the catalogue, then the message.
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(QJsonArray {}));
        QSignalSpy opened(f.screen.data(), &AdviceScreen::ouvertureTerminee);
        // No product with this id exists in the local table or in the empty catalogue the server
        // now returns, so the opener has to look in both before giving up.
        f.screen->openProduct("efface");
        QVERIFY(!opened.isEmpty() || opened.wait(quarnetWaitCeilingMs));
        QCOMPARE(f.t.server.count("GET", "/api/shops/shop-1/products"), 1);
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QString("Produit introuvable — il a peut-être été modifié depuis."));
    }

    // Closing "Conseils" while an opener waits for the catalogue or the suppliers: the opener stops there, the
    // closed screen is never read again, nothing is opened over what the user went to.
    void closingTheScreenDuringADownloadStopsTheOpener_data()
    {
        QTest::addColumn<bool>("facture");
        QTest::newRow("produit") << false;
        QTest::newRow("facture") << true;
    }
    void closingTheScreenDuringADownloadStopsTheOpener()
    {
        QFETCH(bool, facture);
        Fixture f;
        f.t.server.on("GET", advicePath, FakeResponse::json(bundle()));
        f.open();
        const QString download = facture ? "/api/shops/shop-1/suppliers" : "/api/shops/shop-1/products";
        // The delay leaves time to close the screen while the answer is still on its way.
        f.t.server.on("GET", download, FakeResponse::json(QJsonArray {}).delayed(400));
        // Answered at once, so that in the invoice row the supplier list is the slow step. Its id
        // matches the one set on the alert below.
        f.t.server.on("GET", "/api/shops/shop-1/supplier-invoices",
            FakeResponse::json(
                QJsonArray { QJsonObject { { "id", "fac-1" }, { "clientInvoiceId", "fac-1" }, { "shopId", "shop-1" },
                    { "supplierId", "sup-1" }, { "amount", 5000 }, { "currency", "XAF" }, { "amountPaid", 0 },
                    { "amountDue", 5000 }, { "settled", false }, { "createdAt", "2026-02-01T08:00:00Z" } } }));
        if (facture) {
            conseils::OverdueSupplierInvoice alert;
            alert.invoiceId = "fac-1";
            f.screen->openSupplierInvoice(alert);
        } else {
            f.screen->openProduct("efface");
        }
        // The screen is closed only once the server has received the request; any earlier and the
        // opener might not have reached its download.
        QVERIFY(waitFor([&] { return f.t.server.count("GET", download) == 1; }));
        auto* ailleurs = new QLabel("Ailleurs");
        f.harness.show(ailleurs, "ailleurs");
        // Showing another page must have destroyed the screen, otherwise the rest would not test
        // an opener that outlives it.
        QVERIFY(!f.screen);
        QVERIFY(waitUntilQuiet());
        // Checked after the wait, since an opener that carried on would only show it once the
        // delayed answer had arrived: by a second download, a page on top or a message.
        QCOMPARE(f.t.server.count("GET", download), 1);
        QCOMPARE(f.harness.navigator()->top(), ailleurs);
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(), QString());
    }

    void theAdviceIsLinkedForTheToDoCard()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        // Only the registration is called; no screen is built, because the check is about the menu
        // register knowing "conseils".
        enregistrerEcransDeConseils(t.container);
        QVERIFY(t.container.read(registreDuMenuProvider).ecranLie("conseils"));
    }
};

QUARNET_TEST(TestAdviceScreen)

} // namespace tst_advice_screen

#include "tst_advice_screen.moc"
