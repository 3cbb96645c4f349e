/*
 * Drives the stock screen of one product through its buttons and dialogs, then checks what reached
 * the sync queue, the fake server and the snack bar. A test that records a movement seeds the
 * shop, shows the screen, fills in the dialog and waits for one of two signals:
 * mouvementEnregistre after a recorded movement, actionTerminee at the end of an action, even one
 * that was cancelled or refused. Fixtures built with false start offline, so a movement stays in
 * the queue, where its payload can be read. The tests about labels and buttons need no signed-in
 * session and build just a database, a container and a harness.
 */
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/product_stock_screen.h"
#include "features/shop/data/shop_providers.h"
#include "produit_de_test.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "stock_screens_fixture.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_product_stock_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

// A carton of 12 bottles.
Product carton()
{
    // 30 is the starting stock in bottles, which the entry test relies on: 30 plus 2 cartons of 12
    // gives 54.
    Product p = produitDeTest(QStringLiteral("huile"), 30, 12);
    p.name = QStringLiteral("Huile Mayor 1 L");
    p.unitOfMeasure = QStringLiteral("CARTON");
    p.packagingSize = 12;
    return p;
}

// Reads the payloads still waiting to be sent, blocking until the queue has answered, so that a
// test can compare them on the next line.
QList<QJsonObject> queued(TestContainer& t)
{
    QList<QJsonObject> payloads;
    for (const PendingOperation& op : await(t.container.read(syncQueueServiceProvider).pendingOperations()))
        payloads.append(op.payload);
    return payloads;
}

// Records an entry through the dialog; `parColis` types the quantity and price per carton.
void saisirUneEntree(ScreenHarness& harness, bool parColis, const QString& quantity, const QString& price)
{
    QVERIFY(harness.click("entree-de-stock"));
    // The dialog may open after the click has returned, so its first field is polled for rather
    // than read at once.
    QTRY_VERIFY(harness.find("quantite-mouvement"));
    if (parColis) {
        auto* mode = harness.find<DropdownFormField>("mode-de-saisie");
        QVERIFY(mode);
        // The mode is found by its stored value, not its label, so rewording the list does not
        // break the helper.
        mode->comboBox()->setCurrentIndex(mode->comboBox()->findData(QStringLiteral("PACKAGE")));
        // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the signal is
        // sent by hand to make the change count as one.
        emit mode->comboBox()->activated(mode->comboBox()->currentIndex());
    }
    // Typed after the mode is chosen, because the mode decides what the numbers mean: in PACKAGE
    // mode 2 and 6000 are two cartons at 6000 each.
    harness.find<TextFormField>("quantite-mouvement")->setText(quantity);
    harness.find<TextFormField>("prix-achat")->setText(price);
    QVERIFY(harness.click("enregistrer-mouvement"));
}

} // namespace

// Each test builds its own database, clock and server, so no queued movement passes from one to
// the next.
class TestProductStockScreen : public QObject
{
    Q_OBJECT
private slots:
    void aMovementTheDeviceCannotWriteIsToldAndChangesNothing()
    {
        SignedInScreenFixture f(false);
        // The database is kept at hand because the test plants a trigger straight into it.
        LocalDatabase& local = f.database.open();
        seedShop(f.t);
        // RAISE(ABORT) makes SQLite reject the insert into the queue table, while reads and the
        // other tables go on working.
        await(local.execute("CREATE TRIGGER refus BEFORE INSERT ON pending_operations BEGIN SELECT "
                            "RAISE(ABORT, 'disque plein'); END"));
        auto* screen = new ProductStockScreen(f.t.container, boutique(), carton());
        f.harness.show(screen);
        const double before = screen->product().currentStock;
        // Both spies exist before the click, since the signals may be emitted while the click is
        // still being processed.
        QSignalSpy recorded(screen, &ProductStockScreen::mouvementEnregistre);
        QSignalSpy ended(screen, &ProductStockScreen::actionTerminee);
        saisirUneEntree(f.harness, false, "3", "");
        // QSignalSpy::wait() waits for a new emission, so a signal that has already come must be
        // looked for first or the wait would time out.
        QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
        QVERIFY(recorded.isEmpty());
        // The stock shown must not move ahead of the write: it still equals the figure read before
        // the click.
        QCOMPARE(screen->product().currentStock, before);
        QVERIFY(queued(f.t).isEmpty());
        // The user sees the general message about the device's database, not the text raised by
        // the trigger.
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QString("Une opération sur la base de données de l'appareil a échoué."));
    }

    // The dialog takes cartons and a price per carton, while the queue and the stock count in
    // bottles. A second entry soon afterwards must ask before it is recorded.
    void anEntryByCartonIsQueuedInBottlesAndWarnsWhenRepeated()
    {
        SignedInScreenFixture f(false);
        seedShop(f.t);
        auto* screen = new ProductStockScreen(f.t.container, boutique(), carton());
        f.harness.show(screen);
        QVERIFY(f.harness.shows("Sortie de stock"));

        QSignalSpy recorded(screen, &ProductStockScreen::mouvementEnregistre);
        saisirUneEntree(f.harness, true, "2", "6000");
        // The click settles the window: the movement may be recorded before the wait starts.
        QVERIFY(!recorded.isEmpty() || recorded.wait(quarnetWaitCeilingMs));
        QList<QJsonObject> payloads = queued(f.t);
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads[0].value("kind").toString(), QString("ENTRY"));
        // 2 cartons of 12 bottles.
        QCOMPARE(payloads[0].value("quantity").toDouble(), 24.0);
        // 6000 for a carton of 12 bottles is 500 a bottle.
        QCOMPARE(payloads[0].value("unitCost").toDouble(), 500.0);
        // 30 bottles at the start plus the 24 just entered; the screen has its new figure without
        // a round trip to the server.
        QCOMPARE(screen->product().currentStock, 54.0);
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(), QString("Mouvement enregistré."));

        // The same entry five minutes later: the warning, and "Annuler" records nothing.
        f.t.clock.advance(5 * 60'000);
        // Created after the first entry, so it counts just the end of the second one.
        QSignalSpy ended(screen, &ProductStockScreen::actionTerminee);
        // 3 single bottles with no price, unlike the 24 recorded before: the warning does not
        // depend on equal quantities.
        saisirUneEntree(f.harness, false, "3", "");
        QTRY_VERIFY(f.harness.find("confirmer-deja-saisi"));
        QVERIFY(f.harness.shows("Déjà saisi il y a 5 min"));
        QVERIFY(f.harness.shows("Ajouter quand même"));
        QVERIFY(f.harness.click("confirmation-annuler"));
        // Cancelling also ends the action, which is why this waits for actionTerminee and not for
        // mouvementEnregistre.
        QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
        QCOMPARE(queued(f.t).size(), 1);
    }

    // The refusal comes before the dialog: the employee gets a message and has no quantity to
    // type.
    void anExitRefusedToAnEmployeeQueuesNothing()
    {
        SignedInScreenFixture f(true, "EMPLOYEE");
        seedShop(f.t);
        await(f.t.container.read(sessionStoreProvider)
                  .updateIdentity("awa@example.com", "Awa", "Diallo", false, "690000000", std::nullopt));
        // A reading of the profile from the server gets mayAdjustStock false, so the right cannot
        // come from there.
        f.t.server.on("GET", "/api/me",
            FakeResponse::json(QJsonObject { { "email", "awa@example.com" }, { "mayAdjustStock", false } }));
        auto* screen = new ProductStockScreen(f.t.container, boutique(), carton());
        f.harness.show(screen);
        QSignalSpy ended(screen, &ProductStockScreen::actionTerminee);
        QVERIFY(f.harness.click("sortie-de-stock"));
        QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
        // Gives a dialog time to appear, so that its absence on the next line means something.
        f.harness.settle();
        QVERIFY(!f.harness.find("quantite-mouvement"));
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QString("Vous n'êtes pas autorisé à corriger le stock. Demandez au propriétaire de vous y autoriser."));
        QVERIFY(queued(f.t).isEmpty());
    }

    // kind picks the single flag that the test sets on the carton; 5 matches none of them and
    // leaves a plain product.
    void eachKindOfProductShowsItsOwnActions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("exitOffered");
        QTest::newRow("variants") << 0 << "son stock se gère par déclinaison" << false;
        QTest::newRow("batches") << 1 << "Ce produit suit ses lots" << false;
        QTest::newRow("service") << 2 << "Ce produit est un service" << false;
        QTest::newRow("serial") << 3 << "Ce produit est suivi par IMEI" << false;
        QTest::newRow("composed") << 4 << "J’ai reçu des Huile Mayor 1 L" << false;
        QTest::newRow("plain") << 5 << "Perte (avarie, casse, vol)" << true;
    }
    // Kinds 0 to 2 offer no movement at all, 3 and 4 offer an entry and an adjustment but no exit,
    // and 5 offers all three.
    void eachKindOfProductShowsItsOwnActions()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QFETCH(bool, exitOffered);
        TemporaryDatabase database;
        database.open();
        TestContainer t(false);
        Product p = carton();
        // A product has variants when its first axis has a label, so this kind is set through an
        // optional and the others through booleans.
        p.variantAxis1Label = kind == 0 ? std::optional<QString>("Taille") : std::nullopt;
        p.tracksBatches = kind == 1;
        p.isService = kind == 2;
        p.tracksSerialNumbers = kind == 3;
        p.composed = kind == 4;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(new ProductStockScreen(t.container, boutique(), p));
        QVERIFY(harness.shows(shown));
        // Comparing presence with the expected value catches a button that should not be there as
        // well as a missing one.
        QCOMPARE(harness.find("sortie-de-stock") != nullptr, exitOffered);
        QCOMPARE(harness.find("entree-de-stock") != nullptr, kind >= 3);
        QCOMPARE(harness.find("ajustement-de-stock") != nullptr, kind >= 3);
    }

    // A name holding "&" reads as written on the button made from it, and lends no key to a shortcut.
    void aNameWithAnAmpersandReadsAsWritten()
    {
        TemporaryDatabase database;
        database.open();
        TestContainer t(false);
        Product p = carton();
        // A composed product has its name in the label of the entry button, which is where the
        // ampersand matters.
        p.composed = true;
        p.name = QStringLiteral("Biscuit Coco & Miel");
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(new ProductStockScreen(t.container, boutique(), p));
        QVERIFY(harness.shows("J’ai reçu des Biscuit Coco & Miel"));
        auto* entry = harness.find<QPushButton>("entree-de-stock");
        QVERIFY(entry);
        // Qt reads a single & in a button's text as the mark of a shortcut key and && as a plain
        // ampersand; mnemonic() is empty when no key is marked.
        QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
    }

    // The product's stock left (back) while its correction is being sent: the answer comes once the screen is
    // gone, and the correction is on the server with nothing left waiting.
    void leavingTheStockWhileItsCorrectionIsSentKeepsIt()
    {
        SignedInScreenFixture f;
        seedShop(f.t);
        const QString path = QStringLiteral("/api/shops/shop-1/products/huile/stock/adjustments");
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject {}, 201));
        auto* screen = new ProductStockScreen(f.t.container, boutique(), carton());
        // Pushed over another route, so that there is a screen to go back to.
        f.harness.pushOverFirstRoute(screen);
        f.harness.settle();
        // The lambda is the gesture that sends the correction; the harness runs it and has the
        // screen left during the request. The screen pointer is not used after this call.
        QVERIFY(f.harness.leaveWhileItsRequestRuns(f.t.server, "POST", path, screen, [&f] {
            QVERIFY(f.harness.click("ajustement-de-stock"));
            QTRY_VERIFY(f.harness.find("quantite-mouvement"));
            f.harness.find<TextFormField>("quantite-mouvement")->setText("20");
            QVERIFY(f.harness.click("enregistrer-mouvement"));
        }));
        // Sent once: leaving neither dropped the request nor caused a second one.
        QCOMPARE(f.t.server.count("POST", path), 1);
        QVERIFY(queued(f.t).isEmpty());
    }

    // The stock of a composed product lies in its parts, so the user counts complete units and the
    // queue receives that count as its own kind of operation.
    void aComposedProductIsAdjustedInCompleteUnits()
    {
        SignedInScreenFixture f(false);
        seedShop(f.t);
        Product p = carton();
        p.composed = true;
        ProductPart part;
        part.id = QStringLiteral("piece");
        part.productId = p.id;
        part.name = QStringLiteral("Bouteille");
        part.quantityPerUnit = 12;
        // 60 bottles at 12 per unit make 5 complete units, the figure the dialog proposes below.
        part.currentStock = 60;
        part.active = true;
        p.parts = { part };
        auto* screen = new ProductStockScreen(f.t.container, boutique(), p);
        f.harness.show(screen);
        QSignalSpy ended(screen, &ProductStockScreen::actionTerminee);
        QVERIFY(f.harness.click("ajustement-de-stock"));
        QTRY_VERIFY(f.harness.find("ensembles-comptes"));
        QCOMPARE(f.harness.find<TextFormField>("ensembles-comptes")->text(), QString("5"));
        f.harness.find<TextFormField>("ensembles-comptes")->setText("3");
        QVERIFY(f.harness.click("ensembles-valider"));
        QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
        const QList<QJsonObject> payloads = queued(f.t);
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().value("kind").toString(), QString("COMPOSED_ADJUSTMENT"));
        // The payload holds the units as counted, 3, not a number of bottles or a difference from
        // 5.
        QCOMPARE(payloads.first().value("countedCompleteUnits").toDouble(), 3.0);
        // Polled because the label may be refreshed after the action has ended.
        QTRY_VERIFY(f.harness.shows("3 Huile Mayor 1 L complets"));
    }
};

QUARNET_TEST(TestProductStockScreen)

} // namespace tst_product_stock_screen

#include "tst_product_stock_screen.moc"
