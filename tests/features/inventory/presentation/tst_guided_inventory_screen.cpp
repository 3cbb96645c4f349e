/*
 * Drives the guided inventory screen, where the products of a category are counted row by row,
 * against a real local database and a fake server. The fixture seeds the same catalogue in both; a
 * test may add progress or server answers before open() shows the screen and enters the rayon.
 * Counts are then entered by typing, by dialog or by scanned code, and checked in two places: the
 * queued stock movements and the saved progress. Signals tell the tests when the screen's
 * asynchronous work is done, and a clock moved by hand decides when timed steps happen.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/champ_de_code_inventaire.h"
#include "features/inventory/presentation/guided_inventory_screen.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_fixture.h"
#include "stock_screens_fixture.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_guided_inventory_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

const QString kShop = QStringLiteral("shop-1");
// Serves as product category, as key of the saved progress and as part of the object name of the
// button that opens the rayon, so the three must stay identical.
const QString kRayon = QStringLiteral("Épicerie");

// Builds a product as the server would send it; the same object feeds the local database and the
// fake answer. Without a purchase price the key is left out altogether, which is the case the
// summary has to report apart.
QJsonObject produitJson(const QString& id, const QString& name, double stock, const QString& barcode,
    std::optional<double> purchasePrice = std::nullopt, const QString& unit = QStringLiteral("PIECE"))
{
    QJsonObject p { { "id", id }, { "shopId", kShop }, { "name", name }, { "salePrice", 1000 }, { "currency", "XAF" },
        { "currentStock", stock }, { "minStock", 1 }, { "active", true }, { "unitOfMeasure", unit },
        { "category", kRayon }, { "barcode", barcode } };
    if (purchasePrice)
        p.insert("purchasePrice", *purchasePrice);
    return p;
}

// Five products in "Épicerie": rice by the kilo, oil, sugar, salt and coffee (coded "123").
QJsonArray catalogue()
{
    // Rice is the one product in kilos, so it alone may be counted with decimals, and rice and oil
    // alone have a purchase price. The typing and summary tests depend on both facts, and titles
    // such as "(3/5)" on there being five products.
    return QJsonArray { produitJson("riz", "Riz", 20, "6000000000011", 500, "KG"),
        produitJson("huile", "Huile", 10, "6000000000028", 1000), produitJson("sucre", "Sucre", 8, "6000000000035"),
        produitJson("sel", "Sel", 5, "6000000000042"), produitJson("cafe", "Café", 3, "123") };
}

// Converts the JSON with the app's own parser and stores it as products received from the server,
// so that the device and the fake server start from the same catalogue.
void seedCatalogue(TestContainer& t, const QJsonArray& products)
{
    QList<Product> list;
    for (const QJsonValue& p : products)
        list.append(Product::fromJson(p.toObject()));
    await(t.container.read(catalogRepositoryProvider).applyRemoteProducts(kShop, list));
}

// Reads what still waits to be sent. The tests can count on it because the fixture makes the
// sending of stock movements fail.
QList<QJsonObject> queued(TestContainer& t)
{
    QList<QJsonObject> payloads;
    for (const PendingOperation& op : await(t.container.read(syncQueueServiceProvider).pendingOperations()))
        payloads.append(op.payload);
    return payloads;
}

// Reads the saved counts of this rayon from the database, independently of what the screen
// displays.
QList<CountProgressEntry> progress(TestContainer& t)
{
    return await(t.container.read(inventoryRepositoryProvider).countProgressForCategory(kShop, kRayon));
}

// The screen over a real database and the fake server, with the rayon open.
struct Inventaire : SignedInFixture
{
    // Stays null until open() runs, so the helpers that use the harness or the screen may be
    // called only after it.
    std::unique_ptr<ScreenHarness> harness;
    GuidedInventoryScreen* screen = nullptr;

    explicit Inventaire(const QJsonArray& products = catalogue(), const QString& role = QStringLiteral("OWNER"))
        : SignedInFixture(true, role)
    {
        seedShop(t);
        seedCatalogue(t, products);
        // Answers with the products that were seeded, so that a refresh from the server brings no
        // change to the stock the tests expect. A test with other products passes them to the
        // constructor, which puts them in both places.
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(products));
        t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        // Sending fails, so that every count stays in the queue to be read.
        t.server.on("POST", "/api/shops/shop-1/stock/*", FakeResponse::json(QJsonObject {}, 500));
    }

    // Brings the screen to the state in which rows can be typed into. Progress and server answers
    // that the loading should see must be in place before this call.
    void open()
    {
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        screen = new GuidedInventoryScreen(t.container, boutique());
        QVERIFY(harness->showAndWait(screen, &GuidedInventoryScreen::chargementTermine));
        QSignalSpy opened(screen, &GuidedInventoryScreen::actionTerminee);
        QVERIFY(harness->click(QStringLiteral("rayon-") + kRayon));
        // The signal may already have come during the click, and wait() notices only later ones;
        // checking the spy first avoids waiting for a signal that has passed.
        QVERIFY(!opened.isEmpty() || opened.wait(quarnetWaitCeilingMs));
        harness->settle();
    }

    // Types `text` in a product's row and presses Enter.
    void taper(const QString& productId, const QString& text)
    {
        auto* field = harness->find<QLineEdit>(QStringLiteral("compte-saisi-") + productId);
        QVERIFY(field);
        // Selecting the content first makes the keys replace it. Without this, a 7 typed behind a
        // 10 would be read as 107.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QString snack() const { return harness->navigator()->snackBars()->currentMessage(); }
};

} // namespace

class TestGuidedInventoryScreen : public QObject
{
    Q_OBJECT
private slots:
    // Progress is written straight to the repository, as an earlier session would have left it.
    // Three of five products have a saved count, and oil is among them although its count equals
    // the stock: being counted does not require a gap. The rows show the counted value, 18 for
    // rice, rather than the 20 in stock.
    void aRayonResumesWithItsSavedCounts()
    {
        Inventaire f;
        InventoryRepository& stock = f.t.container.read(inventoryRepositoryProvider);
        await(stock.recordCountProgress(kShop, kRayon, "riz", 18, 20));
        await(stock.recordCountProgress(kShop, kRayon, "huile", 10, 10));
        await(stock.recordCountProgress(kShop, kRayon, "sel", 7, 5));
        f.open();
        QCOMPARE(f.screen->titre(), QString("Épicerie (3/5)"));
        QVERIFY(f.harness->shows("Épicerie (3/5)"));
        QCOMPARE(f.screen->texteCompte("riz"), QString("18"));
        QCOMPARE(f.screen->texteCompte("sel"), QString("7"));
        QVERIFY(f.harness->find("compte-sel"));
        QVERIFY(f.harness->find("non-compte-sucre"));
        // Only the uncounted ones with the filter.
        QVERIFY(f.harness->click("filtre-non-comptes"));
        QVERIFY(!f.harness->find("ligne-inventaire-riz"));
        QVERIFY(f.harness->find("ligne-inventaire-sucre"));
    }

    // Takes one rayon through four entries: a decimal for a product in kilos, a number long enough
    // to be a barcode, a short number that is also a product's code, and a decimal for a product
    // counted by the piece. The queue grows with the first and third alone, from 0 to 1 to 2.
    void typedTextsCountOrNot()
    {
        Inventaire f;
        f.open();
        QSignalSpy recorded(f.screen, &GuidedInventoryScreen::comptageEnregistre);
        f.taper("riz", "12,5");
        QTRY_COMPARE(recorded.size(), 1);
        QList<QJsonObject> payloads = queued(f.t);
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().value("kind").toString(), QString("ADJUSTMENT"));
        QCOMPARE(payloads.first().value("countedQuantity").toDouble(), 12.5);
        QCOMPARE(payloads.first().value("note").toString(), QString("Inventaire guidé — Épicerie"));
        // The progress keeps the stock from before the count, 20, because the gap could not be
        // worked out later from the corrected stock.
        QCOMPARE(progress(f.t).first().systemQuantity, 20.0);
        QVERIFY(f.screen->estCompte("riz"));
        QCOMPARE(f.screen->titre(), QString("Épicerie (1/5)"));

        // Eight digits or more are a barcode: nothing is counted.
        f.taper("huile", "12345678");
        f.harness->settle();
        QTRY_COMPARE(f.snack(),
            QString("Ce nombre ressemble à un code-barres, pas à une quantité : rien n’a été compté. Pour trouver un "
                    "article, scannez-le dans le champ du haut."));
        QCOMPARE(queued(f.t).size(), 1);
        QVERIFY(!f.screen->estCompte("huile"));

        // A known code of three digits is a quantity.
        f.taper("sucre", "123");
        QTRY_COMPARE(recorded.size(), 2);
        payloads = queued(f.t);
        QCOMPARE(payloads.size(), 2);
        QCOMPARE(payloads.last().value("countedQuantity").toDouble(), 123.0);

        // A decimal for a unit counted whole is refused with the validator's message.
        f.t.clock.advance(5000);
        f.taper("sel", "2,5");
        f.harness->settle();
        // The barcode message of the earlier entry might still be displayed, so the check asks for
        // a message that does not start like it. The exact wording of the refusal is left open.
        QTRY_VERIFY(!f.snack().isEmpty() && !f.snack().startsWith("Ce nombre"));
        QCOMPARE(queued(f.t).size(), 2);
    }

    // Rice is worth +2 x 500 = +1000 and oil -1 x 1000 = -1000, so the total is 0 although there
    // are gaps. Sugar has a gap of +1 but no price, which makes it the one product left out of the
    // value. Salt matches its stock, hence 4 counted and 3 gaps.
    void theSummaryValuesTheGapsAndFinishingClearsTheRayon()
    {
        Inventaire f;
        InventoryRepository& stock = f.t.container.read(inventoryRepositoryProvider);
        await(stock.recordCountProgress(kShop, kRayon, "riz", 22, 20)); // +2 at 500
        await(stock.recordCountProgress(kShop, kRayon, "huile", 9, 10)); // -1 at 1000
        await(stock.recordCountProgress(kShop, kRayon, "sucre", 9, 8)); // no purchase price
        await(stock.recordCountProgress(kShop, kRayon, "sel", 5, 5));
        f.open();
        QVERIFY(f.harness->click("bilan-du-rayon"));
        QTRY_VERIFY(f.harness->find("terminer-ce-rayon"));
        QVERIFY(f.harness->shows("Bilan du rayon — Épicerie"));
        QVERIFY(f.harness->shows("4 produit(s) compté(s)."));
        QVERIFY(f.harness->shows("3 écart(s) constaté(s)."));
        QVERIFY(f.harness->shows(
            "Valeur totale des écarts (au prix d'achat) : 0 FCFA (hors 1 produit(s) sans prix d'achat renseigné)"));
        QSignalSpy finished(f.screen, &GuidedInventoryScreen::actionTerminee);
        QVERIFY(f.harness->click("terminer-ce-rayon"));
        QVERIFY(!finished.isEmpty() || finished.wait(quarnetWaitCeilingMs));
        QVERIFY(progress(f.t).isEmpty());
        QCOMPARE(f.screen->comptesDuRayon(), 0);
        // With the progress gone, the row falls back to the stock of 20. That stock is unchanged,
        // because the counts were written as progress only and finishing a rayon queues no
        // movement.
        QCOMPARE(f.screen->texteCompte("riz"), QString("20"));
        QVERIFY(queued(f.t).isEmpty());
    }

    // The wait starts again at each key. The 13 keys come 10 ms apart, so the last one is 120 ms
    // after the first; a wait measured from the first key would end 30 ms after the last, well
    // before the 149 ms at which the test still finds the code unread.
    void aScannerBurstIsReadOneHundredFiftyMillisecondsAfterItsLastKey()
    {
        Inventaire f;
        f.open();
        QLineEdit* field = f.screen->champDeCode()->edit();
        const QString code = QStringLiteral("6000000000028");
        for (const QChar c : code) {
            f.t.clock.advance(10);
            QTest::keyClick(field, c.toLatin1());
        }
        f.t.clock.advance(149);
        f.harness->settle();
        QVERIFY(!f.harness->find("choix-scanne"));
        QCOMPARE(field->text(), code);
        // This millisecond completes the 150: the code is read, the choice for the product appears
        // and the field is emptied for the next scan.
        f.t.clock.advance(1);
        QTRY_VERIFY(f.harness->find("choix-scanne"));
        QVERIFY(f.harness->shows("Compter ce produit"));
        QVERIFY(field->text().isEmpty());
    }

    void aShelfSignOnlyExplainsWhatItIsFor()
    {
        Inventaire f;
        f.open();
        // Emitting the signal directly skips the field and its delay. The name in the code is
        // percent-encoded UTF-8: %C3%89 stands for É, and the message must show it decoded.
        emit f.screen->champDeCode()->codeLu(QStringLiteral("ZQRAYON:1:shop-1:%C3%89picerie"));
        QTRY_COMPARE(f.snack(),
            QString(
                "Ce code est un panneau de rayon (« Épicerie »), pas un produit. Les panneaux servent au comptage : "
                "ouvrez « Comptage par scan » pour compter ce rayon."));
        QCOMPARE(f.screen->comptesDuRayon(), 0);
    }

    // The stock of a variant is corrected by a request to the server at once, so neither the queue
    // nor the rayon's progress may hold anything afterwards.
    void aScannedVariantIsCorrectedOnlineAndNotCounted()
    {
        QJsonArray products = catalogue();
        QJsonObject pagne = produitJson("pagne", "Pagne", 0, "6000000000073");
        pagne.insert("variantAxis1Label", "Motif");
        products.append(pagne);
        Inventaire f(products);
        // Takes the place of the empty variant list set up by the fixture, and must do so before
        // open(), when the screen loads its data.
        f.t.server.on("GET", "/api/shops/shop-1/product-variants",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "v1" }, { "productId", "pagne" },
                { "axis1Value", "Fleurs" }, { "salePrice", 9000 }, { "currency", "XAF" },
                { "barcode", "6200000000017" }, { "currentStock", 5 }, { "active", true } } }));
        f.t.server.on("POST", "/api/shops/shop-1/products/pagne/variants/v1/stock/adjustments",
            FakeResponse::json(QJsonObject {}));
        f.open();
        emit f.screen->champDeCode()->codeLu(QStringLiteral("6200000000017"));
        QTRY_VERIFY(f.harness->find("choix-scanne"));
        QVERIFY(f.harness->shows("Pagne — Fleurs"));
        QVERIFY(f.harness->click("choix-compter"));
        QTRY_VERIFY(f.harness->find("quantite-constatee"));
        f.harness->find<TextFormField>("quantite-constatee")->setText("3");
        QVERIFY(f.harness->click("correction-valider"));
        QTRY_COMPARE(f.snack(), QString("Pagne — Fleurs : 3 en stock."));
        const QList<RecordedRequest> posted
            = f.t.server.requestsTo("POST", "/api/shops/shop-1/products/pagne/variants/v1/stock/adjustments");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().json().toObject().value("note").toString(), QString("Inventaire guidé"));
        QCOMPARE(posted.first().json().toObject().value("countedQuantity").toDouble(), 3.0);
        QVERIFY(!f.screen->estCompte("pagne"));
        QVERIFY(queued(f.t).isEmpty());
    }

    // A composed product has no stock of its own here; its complete units come from its parts.
    // With 120 cigarettes at 20 per pack the screen starts at 120 / 20 = 6, and a count of 4
    // brings the part to 4 x 20 = 80.
    void aComposedProductIsCountedInCompleteUnits()
    {
        QJsonArray products = catalogue();
        QJsonObject cig = produitJson("cig", "Cigarettes", 0, "6000000000059");
        cig.insert("composed", true);
        cig.insert("parts",
            QJsonArray { QJsonObject { { "id", "cig-1" }, { "productId", "cig" }, { "name", "Cigarette" },
                { "salePrice", 100 }, { "quantityPerUnit", 20 }, { "currentStock", 120 }, { "active", true } } });
        products.append(cig);
        Inventaire f(products);
        f.open();
        QVERIFY(f.harness->shows("Stock système : 6 complets — touchez pour compter"));
        QVERIFY(f.harness->click("ligne-inventaire-cig"));
        QTRY_VERIFY(f.harness->find("ensembles-comptes"));
        auto* field = f.harness->find<TextFormField>("ensembles-comptes");
        QCOMPARE(field->text(), QString("6"));
        // The refused decimal leaves the dialog open with its message, so the same field can be
        // corrected. It queues nothing: the single payload found below comes from the 4.
        field->setText("4,5");
        QVERIFY(f.harness->click("ensembles-valider"));
        QVERIFY(f.harness->shows("Un ensemble complet se compte à l'unité."));
        field->setText("4");
        QSignalSpy recorded(f.screen, &GuidedInventoryScreen::comptageEnregistre);
        QVERIFY(f.harness->click("ensembles-valider"));
        QVERIFY(!recorded.isEmpty() || recorded.wait(quarnetWaitCeilingMs));
        const QList<QJsonObject> payloads = queued(f.t);
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().value("kind").toString(), QString("COMPOSED_ADJUSTMENT"));
        QCOMPARE(payloads.first().value("countedCompleteUnits").toDouble(), 4.0);
        const QList<CountProgressEntry> saved = progress(f.t);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().systemQuantity, 6.0);
        QCOMPARE(saved.first().countedQuantity, 4.0);
        f.harness->settle();
        QVERIFY(f.harness->shows("Stock système : 4 complets — touchez pour compter"));
        // The kit is its parts: what the device holds of the cigarettes is four packs' worth.
        const QList<Product> local = await(f.t.container.read(catalogRepositoryProvider).localProducts("shop-1"));
        const auto kit = std::find_if(local.cbegin(), local.cend(), [](const Product& p) { return p.id == "cig"; });
        // Checked before the iterator is used, since reading through the end iterator is undefined
        // behaviour.
        QVERIFY(kit != local.cend());
        QCOMPARE(kit->parts.size(), 1);
        QCOMPARE(kit->parts.first().currentStock, 80.0);
    }

    // Five units are in stock and three are scanned. The movement carries the three serial numbers
    // themselves, while the progress keeps plain numbers: 5 in the system and 3 counted.
    void aSerialProductIsCountedByScanningItsUnits()
    {
        QJsonArray products = catalogue();
        QJsonObject tel = produitJson("tel", "Téléphone Itel", 5, "6000000000066");
        tel.insert("tracksSerialNumbers", true);
        products.append(tel);
        Inventaire f(products);
        QJsonArray units;
        for (int i = 1; i <= 5; ++i)
            units.append(QJsonObject { { "id", QString("u%1").arg(i) }, { "shopId", kShop }, { "productId", "tel" },
                { "serialNumber", QString("35000000000000%1").arg(i) }, { "status", "IN_STOCK" },
                { "recordedAt", "2026-03-01T08:00:00Z" } });
        f.t.server.on("GET", "/api/shops/shop-1/products/tel/serial-units", FakeResponse::json(units));
        f.open();
        QVERIFY(f.harness->click("scanner-tel"));
        QTRY_VERIFY(f.harness->find("serial-inventory-dialog"));
        auto* collector = f.harness->find<QLineEdit>("serial-field");
        QVERIFY(collector);
        for (int i = 1; i <= 3; ++i) {
            collector->setText(QString("35000000000000%1").arg(i));
            // Enter hands the number over to the list, as a scanner that ends its code with that
            // key would; setting the text alone would not.
            QTest::keyClick(collector, Qt::Key_Return);
        }
        QSignalSpy recorded(f.screen, &GuidedInventoryScreen::comptageEnregistre);
        QVERIFY(f.harness->click("serial-validate"));
        QVERIFY(!recorded.isEmpty() || recorded.wait(quarnetWaitCeilingMs));
        const QList<QJsonObject> payloads = queued(f.t);
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().value("kind").toString(), QString("SERIAL_INVENTORY"));
        QCOMPARE(payloads.first().value("serialNumbers").toArray().size(), 3);
        QCOMPARE(payloads.first().value("note").toString(), QString("Inventaire guidé — Épicerie"));
        QCOMPARE(progress(f.t).first().systemQuantity, 5.0);
        QCOMPARE(progress(f.t).first().countedQuantity, 3.0);
        QVERIFY(f.screen->estCompte("tel"));
    }

    void aCountWhoseProgressIsNotKeptIsStillCountedOnce()
    {
        Inventaire f;
        f.open();
        // Dropped after open(), so that the rayon loads normally and the later write of the
        // progress is what fails.
        await(await(f.database.helper().database())->execute("DROP TABLE inventory_count_progress"));
        QSignalSpy recorded(f.screen, &GuidedInventoryScreen::comptageEnregistre);
        f.taper("huile", "7");
        QTRY_COMPARE(recorded.size(), 1);
        QCOMPARE(f.snack(),
            QString("Comptage enregistré : le stock sera corrigé. Seule la progression du rayon n’a pas pu être "
                    "gardée sur ce téléphone : ne recomptez pas ce produit."));
        QCOMPARE(queued(f.t).size(), 1);
        // The row has to be marked as counted although no progress was saved: the movement is
        // already queued, and a row that looked uncounted would invite a second count.
        QVERIFY(f.screen->estCompte("huile"));
    }

    void aCountRefusedForTheRightRecordsNothing()
    {
        Inventaire f(catalogue(), QStringLiteral("EMPLOYEE"));
        // The stored identity and the server's answer both refuse the right, so the outcome is the
        // same whichever of them the screen consults.
        await(f.t.container.read(sessionStoreProvider)
                  .updateIdentity("awa@example.com", "Awa", "Diallo", false, "690000000", std::nullopt));
        f.t.server.on("GET", "/api/me",
            FakeResponse::json(QJsonObject { { "email", "awa@example.com" }, { "mayAdjustStock", false } }));
        f.open();
        f.taper("huile", "7");
        QTRY_COMPARE(f.snack(),
            QString("Vous n'êtes pas autorisé à corriger le stock. Demandez au propriétaire de vous y autoriser."));
        // Lets pending work finish before the checks, so that a movement or progress written after
        // the message would still be found.
        f.harness->settle();
        QVERIFY(queued(f.t).isEmpty());
        QVERIFY(progress(f.t).isEmpty());
        QVERIFY(!f.screen->estCompte("huile"));
        QCOMPARE(f.screen->titre(), QString("Épicerie (0/5)"));
    }
};

QUARNET_TEST(TestGuidedInventoryScreen)

} // namespace tst_guided_inventory_screen

#include "tst_guided_inventory_screen.moc"
