#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/counter_pickers.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/payment_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString productsPath = QStringLiteral("/api/shops/shop-1/products");

Shop boutique()
{
    Shop shop;
    shop.id = "shop-1";
    shop.name = "Boutique";
    shop.currency = "XAF";
    shop.organizationId = "org-1";
    return shop;
}

QJsonObject produit(const QString& id, const QString& name, double stock, const QString& barcode = {})
{
    QJsonObject p { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "salePrice", 1000 },
        { "currency", "XAF" }, { "currentStock", stock }, { "active", true } };
    if (!barcode.isEmpty())
        p.insert("barcode", barcode);
    return p;
}

struct Fixture
{
    explicit Fixture(QJsonArray products) : harness(QSize(1280, 720), t.clock)
    {
        t.signIn();
        connaitreLesBoutiques(db.open(), { "shop-1" });
        t.server.on("GET", productsPath, FakeResponse::json(products));
        t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
    }
    void open()
    {
        harness.show(new QLabel("Accueil"));
        screen = new NewSaleScreen(t.container, boutique());
        QSignalSpy loaded(screen.data(), &NewSaleScreen::productsLoaded);
        harness.pushKeepingResult(screen, result, &closed);
        QVERIFY(loaded.wait(5000));
        harness.settle();
    }
    QLineEdit* search() { return harness.find<QLineEdit>("recherche-produit"); }
    // Types `text` one key at a time, `gapMs` of the fake clock apart.
    void typeAt(const QString& text, int gapMs)
    {
        search()->setFocus();
        for (const QChar c : text) {
            QTest::keyClick(search(), c.toLatin1());
            t.clock.advance(gapMs);
        }
    }
    int queuedSales()
    {
        auto reading = t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1"));
        int count = 0;
        for (const PendingOperation& op : await(std::move(reading)))
            count += op.operationType == "SALE_CREATED";
        return count;
    }
    // Taps a tile: press and release at the same instant of the fake clock.
    void tap(const QString& productId)
    {
        QWidget* tile = harness.find(productId);
        QTest::mouseClick(tile, Qt::LeftButton);
        harness.settle();
    }
    bool waitFor(std::function<bool()> condition)
    {
        for (int i = 0; i < 100 && !condition(); ++i)
            QTest::qWait(20);
        return condition();
    }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    QPointer<NewSaleScreen> screen;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

} // namespace

class TestNewSaleScreen : public QObject
{
    Q_OBJECT
private slots:
    void scannerBurstAddsOnceWhileSlowTypingSearches()
    {
        Fixture f({ produit("p1", "Lait", 10, "3017620422003"), produit("p2", "Riz", 10) });
        f.open();
        f.typeAt("3017620422003", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        f.t.clock.advance(100);
        f.harness.settle();
        QVERIFY(f.waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].productId, "p1");
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QCOMPARE(f.search()->text(), "");
        QCOMPARE(f.screen->confirmation(), "Lait ajouté (×1)");
        f.t.clock.advance(NewSaleScreen::confirmationMs);
        QCOMPARE(f.screen->confirmation(), "");

        f.typeAt("3017620422003", 200);
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QCOMPARE(f.search()->text(), "3017620422003");
        QVERIFY(f.harness.find("p1") && !f.harness.find("p2"));
    }

    void shelfCodeAndSharedCode()
    {
        Fixture f({ produit("p1", "Lait", 10, "12345678"), produit("p2", "Lait bis", 10, "12345678"),
            produit("p3", "Panneau", 10, "RAYON-A") });
        f.open();
        f.search()->setText("12345678");
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(f.waitFor([&] { return f.harness.shows("Plusieurs produits partagent ce code"); }));
        QVERIFY(f.harness.shows("Le code 12345678 correspond à 2 produits."));
        QVERIFY(f.harness.click("code-choix-1"));
        QVERIFY(f.waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].productId, "p2");
    }

    void stockCountsUnsentSalesAndParts()
    {
        QJsonObject composed = produit("p2", "Poulet", 0);
        composed.insert("composed", true);
        composed.insert("parts",
            QJsonArray {
                QJsonObject { { "id", "c1" }, { "productId", "p2" }, { "name", "Cuisse" }, { "salePrice", 300 },
                    { "quantityPerUnit", 2 }, { "currentStock", 10 }, { "active", true } },
                QJsonObject { { "id", "c2" }, { "productId", "p2" }, { "name", "Aile" }, { "salePrice", 200 },
                    { "quantityPerUnit", 1 }, { "currentStock", 1 }, { "active", true } } });
        Fixture f({ produit("p1", "Savon", 2), composed });
        CartLine sold;
        sold.productId = "p1";
        sold.productName = "Savon";
        sold.unitPrice = 1000;
        sold.currency = "XAF";
        NewSale sale;
        sale.shopId = "shop-1";
        sale.lines = { sold };
        SalePayment cash;
        cash.amount = 1000;
        cash.method = "CASH";
        sale.payments = { cash };
        await(f.t.container.read(salesRepositoryProvider).recordSale(sale));
        f.open();
        f.tap("p1");
        QVERIFY(f.waitFor([&] { return f.screen->cart().size() == 1; }));
        f.tap("p1");
        QVERIFY(f.waitFor([&] { return f.harness.shows("Stock insuffisant : Savon n'a plus de stock disponible."); }));
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        QVERIFY(f.harness.find("rupture"));

        // The wing is the scarcest part: one complete chicken, not two.
        f.tap("p2");
        QVERIFY(f.waitFor([&] { return f.harness.find("part-picker") != nullptr; }));
        QVERIFY(f.harness.shows("1 assemblables"));
        QVERIFY(f.harness.click("partie-complet"));
        QVERIFY(f.waitFor([&] { return f.screen->cart().size() == 2; }));
        f.harness.navigator()->hideCurrentSnackBar();
        QVERIFY(f.harness.click("plus-1"));
        QVERIFY(
            f.waitFor([&] { return f.harness.shows("Stock insuffisant : il ne reste que 1 en stock pour Poulet."); }));
        QCOMPARE(f.screen->cart()[1].quantity, 1.0);
    }

    void fullSaleThenFreshCounter_data()
    {
        QTest::addColumn<bool>("receiptFails");
        QTest::newRow("receipt shown") << false;
        QTest::newRow("receipt fails after recording") << true;
    }
    void fullSaleThenFreshCounter()
    {
        QFETCH(bool, receiptFails);
        Fixture f({ produit("p1", "Lait", 10, "3017620422003") });
        f.open();
        if (receiptFails)
            f.screen->setReceiptOpener([](QWidget*, Shop, ReceiptData) -> QCoro::Task<> {
                throw std::runtime_error("écran indisponible");
                co_return;
            });
        f.typeAt("3017620422003", 10);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QVERIFY(f.waitFor([&] { return f.screen->cart().size() == 1; }));
        f.harness.click("passer-au-paiement");
        f.harness.click("passer-au-paiement");
        f.harness.settle();
        QVERIFY(f.waitFor([&] { return f.harness.find("paiement-confirmer") != nullptr; }));
        QCOMPARE(f.harness.navigator()->depth(), 3);
        QVERIFY(f.harness.click("paiement-confirmer"));
        if (!receiptFails) {
            QVERIFY(f.waitFor([&] { return qobject_cast<ReceiptScreen*>(f.harness.navigator()->top()); }));
            f.harness.navigator()->pop();
        }
        QVERIFY(f.waitFor([&] { return f.screen->cart().isEmpty(); }));
        QCOMPARE(f.queuedSales(), 1);
        QCOMPARE(f.harness.navigator()->top(), f.screen.data());
        QVERIFY(!f.harness.find<QPushButton>("passer-au-paiement")->isEnabled());
        if (receiptFails)
            QVERIFY(f.harness.shows("Vente enregistrée, mais le ticket n'a pas pu s'afficher"));
    }

    void serialUnitsBecomeCartLines()
    {
        QJsonObject phone = produit("p1", "Téléphone", 2);
        phone.insert("tracksSerialNumbers", true);
        Fixture f({ phone });
        QJsonArray units;
        for (const QString serial : { "35-209900-176148-1", "352099001761482" })
            units.append(
                QJsonObject { { "id", QString("u-%1").arg(serial) }, { "shopId", "shop-1" }, { "productId", "p1" },
                    { "serialNumber", serial }, { "status", "IN_STOCK" }, { "recordedAt", "2026-03-01T08:00:00Z" } });
        f.t.server.on("GET", productsPath + "/p1/serial-units", FakeResponse::json(units));
        f.open();
        const auto field = [&] { return f.harness.find<QLineEdit>("imei"); };

        // Typed with spaces, dots and lower case: the stored number goes in the cart.
        f.tap("p1");
        QVERIFY(f.waitFor([&] { return field() != nullptr; }));
        QVERIFY(f.harness.shows("ou choisissez dans les 2 exemplaire(s) en stock :"));
        field()->setText("35 2099.0017 6148 1");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(f.waitFor([&] { return f.screen->cart().size() == 1; }));
        QCOMPARE(f.screen->cart()[0].serialNumbers, QStringList { "35-209900-176148-1" });
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);

        // The unit already in the cart is left out; a partial number asks for a tap, an unknown one is named.
        f.tap("p1");
        QVERIFY(f.waitFor([&] { return field() != nullptr; }));
        QVERIFY(f.harness.shows("ou choisissez dans les 1 exemplaire(s) en stock :"));
        field()->setText("3520990");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(f.harness.shows("Touchez l'exemplaire voulu dans la liste, ou tapez l'IMEI en entier."));
        QCOMPARE(field()->text(), "3520990");
        field()->setText("999");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(f.harness.shows("IMEI 999 : inconnu, déjà vendu, ou déjà dans le panier."));
        QCOMPARE(field()->text(), "");

        // A scanner burst of the full number closes the dialog once the check delay has passed.
        field()->setFocus();
        for (const QChar c : QStringLiteral("352099001761482")) {
            QTest::keyClick(field(), c.toLatin1());
            f.t.clock.advance(10);
        }
        QCOMPARE(f.screen->cart()[0].quantity, 1.0);
        f.t.clock.advance(SerialUnitPickerDialog::checkDelayMs);
        QVERIFY(f.waitFor([&] { return f.screen->cart()[0].quantity == 2.0; }));
        QCOMPARE(f.screen->cart().size(), 1);
        QCOMPARE(f.screen->cart()[0].serialNumbers, QStringList({ "35-209900-176148-1", "352099001761482" }));
        QVERIFY(f.harness.shows("IMEI : 35-209900-176148-1, 352099001761482"));

        f.tap("p1");
        QVERIFY(
            f.waitFor([&] { return f.harness.shows("Tous les exemplaires disponibles sont déjà dans le panier."); }));
        QVERIFY(!field());
    }
};

QUARNET_TEST(TestNewSaleScreen)
#include "tst_new_sale_screen.moc"
