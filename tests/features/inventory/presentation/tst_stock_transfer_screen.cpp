#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/presentation/stock_transfer_screen.h"
#include "features/shop/data/shop_providers.h"
#include "json_fields.h"
#include "screen_test.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QComboBox>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace tst_stock_transfer_screen {

namespace {

QJsonObject produitJson(const QString& shopId, const QString& id, QJsonObject extra = {})
{
    return avecChamps(QJsonObject { { "id", id }, { "shopId", shopId }, { "name", QString("Eau Tangui %1").arg(id) },
                          { "salePrice", 500 }, { "currency", "XAF" }, { "currentStock", 96 }, { "minStock", 24 },
                          { "active", true }, { "unitOfMeasure", "CARTON" }, { "packagingSize", 24 } },
        extra);
}

struct Transfert : SignedInFixture
{
    std::unique_ptr<ScreenHarness> harness;
    StockTransferScreen* screen = nullptr;

    explicit Transfert(bool online = true) : SignedInFixture(online)
    {
        const QJsonArray shops { boutiqueJson("shop-1", "Akwa"), boutiqueJson("shop-2", "Bonapriso") };
        t.server.on("GET", "/api/organizations/org-1/shops", FakeResponse::json(shops));
        QList<Shop> local;
        for (const QJsonValue& s : shops)
            local.append(Shop::fromJson(s.toObject()));
        await(t.container.read(shopRepositoryProvider).applyRemoteShops("org-1", local));
        const QJsonArray origin { produitJson("shop-1", "eau"),
            produitJson("shop-1", "tel", { { "tracksSerialNumbers", true } }),
            produitJson("shop-1", "coupe", { { "isService", true } }) };
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(origin));
        t.server.on(
            "GET", "/api/shops/shop-2/products", FakeResponse::json(QJsonArray { produitJson("shop-2", "eau-2") }));
        QList<Product> products;
        for (const QJsonValue& p : origin)
            products.append(Product::fromJson(p.toObject()));
        await(t.container.read(catalogRepositoryProvider).applyRemoteProducts("shop-1", products));
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        Shop akwa = Shop::fromJson(shops.first().toObject());
        screen = new StockTransferScreen(t.container, akwa);
        QSignalSpy loaded(screen, &StockTransferScreen::chargementTermine);
        harness->show(screen);
        // The kept copy shows first; the load ends once the shops and the catalogue are read again, and a
        // test ending before would leave that reading to run on freed repositories.
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        QVERIFY(!screen->isLoading());
    }

    // Fills the form: water from Akwa to Bonapriso, the quantity in the given mode.
    void remplir(const QString& mode, const QString& quantity, const QString& note)
    {
        QCOMPARE(screen->otherShops().size(), 1);
        QCOMPARE(screen->originProducts().size(), 1);
        screen->chooseOriginProduct(screen->originProducts().first());
        await(screen->chooseDestinationShop(QStringLiteral("shop-2")));
        QCOMPARE(screen->destinationProducts().size(), 1);
        screen->chooseDestinationProduct(screen->destinationProducts().first());
        screen->setMode(mode);
        screen->quantityField()->setText(quantity);
        screen->noteField()->setText(note);
        harness->settle();
    }
};

} // namespace

class TestStockTransferScreen : public QObject
{
    Q_OBJECT
private slots:
    void twoPacksOfTwentyFourSendFortyEightWithoutABlankNote()
    {
        Transfert f;
        // Before a choice, the destination says what to choose.
        auto* destination = f.harness->find<DropdownFormField>("boutique-destination");
        QVERIFY(destination);
        QCOMPARE(destination->comboBox()->currentIndex(), -1);
        QCOMPARE(destination->comboBox()->placeholderText(), QString("Choisissez la boutique qui reçoit le stock"));
        f.t.server.on("POST", "/api/organizations/org-1/stock-transfers", FakeResponse::json(QJsonObject {}, 201));
        f.remplir("PACKAGE", "2", "   ");
        await(f.screen->submit());
        const auto posted = f.t.server.requestsTo("POST", "/api/organizations/org-1/stock-transfers");
        QCOMPARE(posted.size(), 1);
        const QJsonObject body = posted.first().json().toObject();
        QCOMPARE(body.value("quantity").toDouble(), 48.0);
        QCOMPARE(body.value("originProductId").toString(), QString("eau"));
        QCOMPARE(body.value("destinationShopId").toString(), QString("shop-2"));
        QCOMPARE(body.value("destinationProductId").toString(), QString("eau-2"));
        QVERIFY(!body.contains("note"));
    }

    void failuresAreExplainedAndTheFormStays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << 0 << "Impossible d'effectuer ce transfert. Vérifiez votre connexion et réessayez.";
        QTest::newRow("refused with a message") << 1 << "Stock insuffisant dans la boutique d'origine.";
        QTest::newRow("blank message") << 2
                                       << "Impossible d'effectuer ce transfert. Vérifiez votre connexion et réessayez.";
        const QString unconfirmed = "Le serveur n'a pas confirmé le transfert : il a peut-être déjà été fait. "
                                    "Réessayez sans rien changer : il ne sera pas compté deux fois.";
        QTest::newRow("no answer") << 3 << unconfirmed;
        QTest::newRow("gateway time-out") << 4 << unconfirmed;
    }
    void failuresAreExplainedAndTheFormStays()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Transfert f;
        const QString path = "/api/organizations/org-1/stock-transfers";
        if (kind == 1)
            f.t.server.on("POST", path,
                FakeResponse::json(
                    QJsonObject { { "message", "Stock insuffisant dans la boutique d'origine." } }, 409));
        else if (kind == 2)
            f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "message", "  " } }, 400));
        else if (kind == 3)
            f.t.server.on("POST", path, FakeResponse::dropped());
        else if (kind == 4)
            f.t.server.on("POST", path, FakeResponse::bytes("<html>Gateway Time-out</html>", "text/html", 504));
        f.remplir("RETAIL", "5", "Pour le week-end");
        if (kind == 0)
            f.t.connectivity.setOnline(false);
        await(f.screen->submit());
        f.harness->settle();
        QCOMPARE(f.screen->errorMessage().value_or(QString()), message);
        QVERIFY(f.harness->shows(message));
        QCOMPARE(f.screen->quantityField()->text(), QString("5"));
        QCOMPARE(f.t.server.count("POST", path), kind == 0 ? 0 : 1);
    }

    // The server applies a transfer once per identifier: an unconfirmed one sent again unchanged keeps its
    // identifier, a changed one gets a new identifier.
    void anUnconfirmedTransferSentAgainKeepsItsIdentifier()
    {
        Transfert f;
        const QString path = "/api/organizations/org-1/stock-transfers";
        QList<FakeResponse> answers { FakeResponse::bytes("<html>Bad Gateway</html>", "text/html", 502),
            FakeResponse::dropped(), FakeResponse::json(QJsonObject {}, 201) };
        f.t.server.on("POST", path, [&answers](const RecordedRequest&) { return answers.takeFirst(); });
        f.remplir("RETAIL", "5", "");
        await(f.screen->submit());
        QVERIFY(f.screen->errorMessage());
        f.screen->quantityField()->setText("6");
        await(f.screen->submit());
        QVERIFY(f.screen->errorMessage());
        await(f.screen->submit());

        QStringList ids;
        for (const RecordedRequest& r : f.t.server.requestsTo("POST", path))
            ids << r.json().toObject().value("clientOperationId").toString();
        QCOMPARE(ids.size(), 3);
        QVERIFY(!ids.at(0).isEmpty());
        QVERIFY(ids.at(1) != ids.at(0));
        QCOMPARE(ids.at(2), ids.at(1));
    }
};

QUARNET_TEST(TestStockTransferScreen)

} // namespace tst_stock_transfer_screen

#include "tst_stock_transfer_screen.moc"
