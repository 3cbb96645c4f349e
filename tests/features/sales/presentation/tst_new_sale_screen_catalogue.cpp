/*
 * Opens the sale screen over a local database that was spoiled beforehand and looks at what the
 * counter shows. The fixture seeds one shop with two products, a test then either queues a
 * malformed unsent operation or takes the products table away, and the screen is opened last so
 * that its first load meets the damage. The checks read the harness for the product entries, the
 * empty-catalogue text and the failure text.
 */
#include "boutique_de_test.h"
#include "core/local_db/database_helper.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// The counter's products as the device reads them: one damaged unsent row never empties the counter, and a
// read that fails is said as a failure, never as an empty catalogue.
namespace tst_new_sale_screen_catalogue {

namespace {

// Keep this in step with the screen's own wording: both tests check that it is absent.
const QString kEmpty = QStringLiteral("Aucun produit dans le catalogue.");

struct Fixture : SignedInFixture
{
    // Borrowed from the helper in the base fixture, which is built before this member and
    // destroyed after it.
    LocalDatabase& local;
    ScreenHarness harness;
    QPointer<NewSaleScreen> screen;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;

    Fixture() : SignedInFixture(false), local(*await(database.helper().database())), harness(QSize(1280, 720), t.clock)
    {
        connaitreLesBoutiques(local, { "shop-1" });
        for (const QString& id : { u"p1"_qs, u"p2"_qs })
            await(local.insert(u"products"_qs,
                QVariantMap { { u"id"_qs, id }, { u"shop_id"_qs, u"shop-1"_qs },
                    { u"name"_qs, QString(u"Savon "_qs + id) }, { u"sale_price"_qs, 500 },
                    { u"currency"_qs, u"XAF"_qs }, { u"current_stock"_qs, 10 }, { u"active"_qs, 1 } }));
    }
    // The payload has to be valid JSON with an object at the top, or object() yields an empty one
    // and the intended damage is lost. Call it before open().
    void queue(const QString& type, const QByteArray& payload)
    {
        PendingOperation operation = operationEnFile(
            "damaged", type, QDateTime(QDate(2026, 3, 2), QTime(8, 0)), QJsonDocument::fromJson(payload).object());
        operation.shopId = "shop-1";
        ecrireEnFile(local, operation);
    }
    // The spy exists before the push because loading may end within it. The wait is skipped once
    // the signal has come, since waiting for a second one would run to the ceiling.
    void open()
    {
        harness.show(new QLabel("Accueil"));
        screen = new NewSaleScreen(t.container, boutiqueDeLOrganisation());
        QSignalSpy loaded(screen.data(), &NewSaleScreen::productsLoaded);
        harness.pushKeepingResult(screen, result, &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
};

} // namespace

class TestNewSaleScreenCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Each payload parses as JSON and has one field of the wrong type, so the damage is met when
    // the operation's fields are read, not when the text is parsed.
    void aDamagedUnsentRowLeavesTheProductsToSell_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("sale, quantity as a word")
            << "SALE_CREATED" << QByteArray(R"({"items":[{"productId":"p1","quantity":"deux"}]})");
        QTest::newRow("sale, serial numbers not a list")
            << "SALE_CREATED" << QByteArray(R"({"items":[{"productId":"p1","quantity":1,"serialNumbers":7}]})");
        QTest::newRow("reception, delta not an object")
            << "SUPPLIER_ORDER_PARTIAL" << QByteArray(R"({"orderId":"o1","stockDelta":"x"})");
        QTest::newRow("movement, quantity as a word")
            << "STOCK_MOVEMENT_CREATED" << QByteArray(R"({"productId":"p1","kind":"ENTRY","quantity":"x"})");
    }
    void aDamagedUnsentRowLeavesTheProductsToSell()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        Fixture f;
        f.queue(type, payload);
        f.open();
        QVERIFY(!f.harness.shows(kEmpty));
        // Both products must remain: p1, which three of the four payloads name, and p2, which none
        // of them does.
        QVERIFY(f.harness.find("p1") && f.harness.find("p2"));
    }

    void aCatalogueThatCannotBeReadIsSaidSo()
    {
        Fixture f;
        // Renaming the table makes a read of products fail as a query, which is a different case
        // from a table that answers with no rows.
        await(f.local.execute(u"ALTER TABLE products RENAME TO products_hors_service"_qs));
        f.open();
        QVERIFY(!f.harness.shows(kEmpty));
        QVERIFY(f.harness.shows(u"Impossible de lire les produits enregistrés sur ce téléphone : "_qs));
    }
};

QUARNET_TEST(TestNewSaleScreenCatalogue)

} // namespace tst_new_sale_screen_catalogue

#include "tst_new_sale_screen_catalogue.moc"
