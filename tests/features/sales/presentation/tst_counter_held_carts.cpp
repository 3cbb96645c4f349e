/*
 * Checks how the sale counter puts a cart aside, takes it back and protects it from being lost.
 * Articles are added straight to the cart of a real sale screen, held through its dialog, then
 * resumed from the list or by a direct call, while the tests change the stock or break the
 * database in between. The list read from the repository is compared with what the screen shows,
 * so that a cart is never lost between the two. The last test prints the note of an unpaid cart
 * without any screen behind it.
 */
#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/sales/data/held_cart_repository.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/note_en_attente_dialog.h"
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
#include <QSignalSpy>
#include <QTest>

namespace tst_counter_held_carts {

namespace {

const QString productsPath = QStringLiteral("/api/shops/shop-1/products");

// A product in the form the server sends. Price and currency are the same for all; only the stock
// matters to these tests.
QJsonObject produit(const QString& id, const QString& name, double stock)
{
    return { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "salePrice", 1000 }, { "currency", "XAF" },
        { "currentStock", stock }, { "active", true } };
}

// The order of the members counts: local refers to the database opened from db, and harness uses
// the clock of t, so db and t must come first.
struct Fixture
{
    Fixture() : harness(QSize(1280, 720), t.clock), local(db.open())
    {
        t.signIn();
        connaitreLesBoutiques(local, { "shop-1" });
        servir(10);
        t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
    }
    // Changes only what the server will answer next. The local catalogue keeps its old stock until
    // something reads the products again. The oil stays at 10, so that only the rice can run
    // short.
    void servir(double riceStock)
    {
        t.server.on("GET", productsPath,
            FakeResponse::json(QJsonArray { produit("p1", "Riz", riceStock), produit("p2", "Huile", 10) }));
    }
    // Shows the screen by itself, with no page under it, which is enough for tests that never
    // leave the sale.
    void open()
    {
        screen = new NewSaleScreen(t.container, boutiqueDeLOrganisation());
        QVERIFY(harness.showAndWait(screen.data(), &NewSaleScreen::productsLoaded));
    }
    // Reads the local catalogue, so the products must have been loaded first. An unknown id gives
    // an empty Product, not a failure.
    Product product(const QString& id)
    {
        for (const Product& p : await(t.container.read(catalogRepositoryProvider).localProducts("shop-1")))
            if (p.id == id)
                return p;
        return {};
    }
    // Holds the counter's cart through the dialog, with `label`.
    void hold(const QString& label)
    {
        // Set before the dialog opens, so that a change signalled while the click is being handled
        // is not missed.
        QSignalSpy counted(screen.data(), &NewSaleScreen::heldCartsChanged);
        screen->holdCart();
        harness.settle();
        // An empty label is accepted: the cart is then held without one.
        harness.find<QLineEdit>("repere-panier")->setText(label);
        QVERIFY(harness.click("mettre-de-cote"));
        QVERIFY(!counted.isEmpty() || counted.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // Asks the repository directly, so the result does not depend on what the screen believes is
    // held.
    HeldCartListing listing() { return await(t.container.read(heldCartRepositoryProvider).listHeldCarts("shop-1")); }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    LocalDatabase& local;
    QPointer<NewSaleScreen> screen;
};

} // namespace

class TestCounterHeldCarts : public QObject
{
    Q_OBJECT
private slots:
    // Escape with articles in the cart asks first, and an empty counter closes at once; a label typed in the
    // hold dialog is asked about too, not dropped by Escape.
    void escapeAsksBeforeDroppingTheCartOrTheLabel()
    {
        Fixture f;
        // Gives the navigator a page underneath, so that closing the sale has somewhere to return
        // to. That is why the screen is pushed here instead of going through open().
        f.harness.show(new QLabel("Accueil"));
        f.screen = new NewSaleScreen(f.t.container, boutiqueDeLOrganisation());
        QSignalSpy loaded(f.screen.data(), &NewSaleScreen::productsLoaded);
        f.harness.navigator()->push(f.screen.data());
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        await(f.screen->addOneDirectly(f.product("p1")));

        f.screen->holdCart();
        f.harness.settle();
        auto* label = f.harness.find<QLineEdit>("repere-panier");
        // The label is typed key by key in the focused field, as a cashier would, and Escape goes
        // to the window so that it takes its usual way to the top dialog.
        label->setFocus();
        QTest::keyClicks(label, "Table 4");
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(f.harness.find("quitter-sans-enregistrer"));
        // The question opens over the hold dialog, which must still be there with its label until
        // the answer is given.
        QVERIFY(f.harness.find("repere-panier"));
        QVERIFY(f.harness.click("quitter-sans-enregistrer"));
        QTRY_VERIFY(!f.harness.find("repere-panier"));
        // Giving up the label closes the hold dialog only; the cart stays on the counter.
        QCOMPARE(f.screen->cart().size(), 1);

        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(f.harness.find("quitter-la-vente"));
        QVERIFY(f.harness.shows("Les articles du panier ne seront pas vendus."));
        // Refusing to leave must change nothing: same screen on top, same line in the cart.
        QVERIFY(f.harness.click("confirmation-annuler"));
        QTRY_VERIFY(!f.harness.find("quitter-la-vente"));
        QCOMPARE(f.harness.navigator()->top(), f.screen.data());
        QCOMPARE(f.screen->cart().size(), 1);
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(f.harness.find("quitter-la-vente"));
        QVERIFY(f.harness.click("quitter-la-vente"));
        // The QPointer turns null when the screen is destroyed, which proves that it is gone and
        // not just hidden.
        QTRY_VERIFY(!f.screen);

        // Nothing in the cart: Escape leaves at once.
        f.screen = new NewSaleScreen(f.t.container, boutiqueDeLOrganisation());
        // The earlier spy was tied to the destroyed screen, so the new one needs its own.
        QSignalSpy again(f.screen.data(), &NewSaleScreen::productsLoaded);
        f.harness.navigator()->push(f.screen.data());
        QVERIFY(!again.isEmpty() || again.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(!f.screen);
        // Checked after the screen has closed: the question must not have been left open behind
        // it.
        QVERIFY(!f.harness.find("quitter-la-vente"));
    }

    void resumingAfterASaleReducesTheLineAndKeepsTheOtherCart()
    {
        Fixture f;
        f.open();
        // An empty cart cannot be held, so the button is disabled from the start.
        QVERIFY(!f.harness.find<QWidget>("mettre-en-attente")->isEnabled());
        // No cart held: nothing to open, said by the button itself.
        QVERIFY(waitFor([&] { return !f.harness.find<QWidget>("paniers-en-attente-bouton")->isEnabled(); }));
        QCOMPARE(f.harness.find<QWidget>("paniers-en-attente-bouton")->toolTip(), QString("Aucun panier en attente"));
        // The same article three times makes a single line with a quantity of 3, the figure quoted
        // in the message below.
        for (int i = 0; i < 3; ++i)
            await(f.screen->addOneDirectly(f.product("p1")));
        f.hold("Table 4");
        QVERIFY(f.screen->cart().isEmpty());
        QVERIFY(f.harness.shows("Panier mis en attente."));
        await(f.screen->addOneDirectly(f.product("p2")));
        f.hold(QString());
        QCOMPARE(f.screen->heldCartCount(), 2);

        // Two bags of rice were sold elsewhere meanwhile.
        f.servir(1);
        // Brings the stock of 1 into the local catalogue. Without it the resume would still count
        // on 10 bags and leave the line at 3.
        await(f.t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1", true));
        // The cart is found by its label, so the test does not depend on the order of the list.
        QString tableId;
        for (const HeldCart& cart : f.listing().carts)
            if (cart.label == QStringLiteral("Table 4"))
                tableId = cart.id;
        QVERIFY(f.harness.click("paniers-en-attente-bouton"));
        QVERIFY(waitFor([&] { return f.harness.find("reprendre-panier-" + tableId) != nullptr; }));
        QVERIFY(f.harness.shows("Panier de "));
        QVERIFY(f.harness.click("reprendre-panier-" + tableId));
        QVERIFY(waitFor([&] { return f.harness.find("stock-a-change") != nullptr; }));
        QVERIFY(f.harness.shows("Le stock a changé"));
        QVERIFY(f.harness.shows("Riz — ramené de 3 à 1"));
        QCOMPARE(f.screen->cart().size(), 1);
        // The line asks for 3 and the stock allows 1, so it is cut down to 1 and not removed.
        QCOMPARE(f.screen->cart().first().quantity, 1.0);
        const HeldCartListing left = f.listing();
        QCOMPARE(left.carts.size(), 1);
        // The cart left in the list is the one held without a label: resuming one cart must not
        // touch the other.
        QVERIFY(!left.carts.first().label);
        QCOMPARE(f.screen->heldCartCount(), 1);
    }

    void aResumeThatFailsAfterReadingLeavesTheCartHeld()
    {
        Fixture f;
        f.open();
        await(f.screen->addOneDirectly(f.product("p2")));
        f.hold("Dame au foulard");
        // Read now, while the cart is the only one held, to compare with the row found after the
        // failure.
        const QString id = f.listing().carts.first().id;
        // The catalogue can no longer be read once the held row has been read.
        await(f.local.execute("DROP TABLE products"));
        // Called directly and awaited, so the failure has been fully dealt with before the checks.
        await(f.screen->resumeCart(id));
        f.harness.settle();
        QVERIFY(f.screen->cart().isEmpty());
        // The row may only go once its lines are on the counter; removed earlier, a failure like
        // this one would lose the cart.
        QCOMPARE(f.listing().carts.size(), 1);
        QCOMPARE(f.listing().carts.first().id, id);
        QVERIFY(f.harness.shows("il reste en attente"));
    }

    // The held row cannot be removed once its lines are on the counter: the cashier is told, and taking the
    // cart back again asks first.
    void aCartTakenBackWhoseRowStaysIsMarked()
    {
        Fixture f;
        f.open();
        await(f.screen->addOneDirectly(f.product("p2")));
        f.hold("Dame au foulard");
        const QString id = f.listing().carts.first().id;
        // The trigger blocks deletions only. The row can still be read, so the lines do reach the
        // counter and the failure comes at the very last step.
        await(f.local.execute("CREATE TRIGGER garder_les_paniers BEFORE DELETE ON held_carts "
                              "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
        await(f.screen->resumeCart(id));
        f.harness.settle();
        QCOMPARE(f.screen->cart().size(), 1);
        QVERIFY(f.harness.shows("Panier repris, mais il n'a pas pu être retiré des paniers en attente"));
        QCOMPARE(f.listing().carts.size(), 1);
        // Empties the counter, so that any line found later can only come from a second resume.
        QVERIFY(f.harness.click("retirer-0"));
        QVERIFY(f.screen->cart().isEmpty());

        QVERIFY(f.harness.click("paniers-en-attente-bouton"));
        QVERIFY(waitFor([&] { return f.harness.find("reprendre-panier-" + id) != nullptr; }));
        QVERIFY(f.harness.shows(" · déjà repris"));
        QVERIFY(f.harness.click("reprendre-panier-" + id));
        QVERIFY(waitFor([&] { return f.harness.find("panier-deja-repris") != nullptr; }));
        QVERIFY(f.harness.click("deja-repris-annuler"));
        // A resume going on in spite of the refusal would finish later; waiting for quiet gives it
        // the time to show before the cart is checked.
        QVERIFY(waitUntilQuiet());
        f.harness.settle();
        QVERIFY(f.screen->cart().isEmpty());

        // Not awaited, because the call has to wait for the answer to the question, and the click
        // that gives this answer comes two lines below.
        f.screen->resumeCart(id);
        QVERIFY(waitFor([&] { return f.harness.find("panier-deja-repris") != nullptr; }));
        QVERIFY(f.harness.click("deja-repris-reprendre"));
        QVERIFY(waitFor([&] { return f.screen->cart().size() == 1; }));
    }

    void unpaidNoteShowsTheCartAndPrintsNothingWithoutPrinter()
    {
        // Built without the fixture: the dialog gets its cart as an argument, so no sale screen,
        // catalogue or signed-in person is needed.
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        HeldCart cart;
        cart.id = "c1";
        cart.label = "Table 4";
        CartLine line;
        line.productId = "p1";
        line.productName = "Riz";
        line.unitPrice = 1500;
        line.quantity = 2;
        line.currency = "XAF";
        cart.lines = { line };
        harness.show(new QLabel("Comptoir"));
        auto* note = new NoteEnAttenteDialog(t.container, boutiqueDeLOrganisation(), cart);
        harness.navigator()->showDialog(note);
        harness.settle();
        QVERIFY(note->texte().contains("NOTE À PAYER — Table 4"));
        QVERIFY(note->texte().contains("Total à payer"));
        QVERIFY(harness.shows("Rien n’est encaissé"));
        QSignalSpy printed(note, &NoteEnAttenteDialog::printFinished);
        // Measured once the note is up, so that one level more means the printer settings.
        const int depth = harness.navigator()->depth();
        QVERIFY(harness.click("imprimer-note"));
        // No printer remembered: the printer settings open over the note; closing them prints nothing.
        QVERIFY(waitFor([&] { return harness.navigator()->depth() != depth; }));
        QCOMPARE(harness.navigator()->depth(), depth + 1);
        // Leaves the settings without choosing a printer. The signal must still come, or whoever
        // waits for the end of the printing would wait forever.
        harness.navigator()->pop();
        QVERIFY(!printed.isEmpty() || printed.wait(quarnetWaitCeilingMs));
        harness.settle();
        // Giving up the choice of a printer is not reported as a failed print, and the note stays
        // open for another try.
        QVERIFY(!harness.shows("Impossible d'imprimer"));
        QVERIFY(harness.shows("Note à payer"));
    }
};

QUARNET_TEST(TestCounterHeldCarts)

} // namespace tst_counter_held_carts

#include "tst_counter_held_carts.moc"
