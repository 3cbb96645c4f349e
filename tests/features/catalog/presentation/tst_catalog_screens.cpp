/*
 * Drives the catalog, product edit, batches and parts screens against canned server answers and
 * checks the texts, widgets and device data that result. A test builds its own Fixture, changes
 * what the server answers if needed, then opens a screen and waits for its loading to end before
 * reading widgets. Screens that are given a Product need a refresh from the server first, because
 * that Product is read from the device copy. Signal spies are created before the action they
 * watch, since a load may finish at once. The fake clock decides when a new read of the server is
 * due.
 */
#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/catalog_screen.h"
#include "features/catalog/presentation/edit_product_screen.h"
#include "features/catalog/presentation/product_batches_screen.h"
#include "features/catalog/presentation/product_parts_screen.h"
#include "features/sales/data/sales_providers.h"
#include "queued_sales.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "textes_coupes.h"
#include "valeurs_de.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_catalog_screens {

namespace {

// Shared by serve(), by the failing answer and by the request counts, so that they all speak of
// the same route.
const QString products = QStringLiteral("/api/shops/shop-1/products");

// A product as the server sends it, with 10 in stock at a price of 500. Tests change a field by
// inserting the same key again, which replaces the value.
QJsonObject produit(const QString& id, const QString& name, std::optional<QString> category = std::nullopt)
{
    QJsonObject p { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "salePrice", 500 }, { "currency", "XAF" },
        { "currentStock", 10 }, { "minStock", 2 }, { "active", true } };
    // Without a category the key is absent rather than null; such a product is expected under
    // "Sans catégorie".
    if (category)
        p.insert("category", *category);
    return p;
}

// A batch of the product "riz", so a test that serves batches must serve that product too. Here
// expiringSoon is simply the opposite of expired, even for a date 20 days away.
QJsonObject lot(const QString& id, double quantity, const QString& expiry, bool expired = false)
{
    return { { "id", id }, { "productId", "riz" }, { "quantity", quantity }, { "expiryDate", expiry },
        { "expired", expired }, { "expiringSoon", !expired }, { "receivedAt", "2026-01-10T08:00:00Z" } };
}

// A screen over a fresh database, the fake server and a fake clock. Each fixture starts a day later than the
// last, so that a change an earlier test signalled never looks newer than this test's reads.
struct Fixture : SignedInScreenFixture
{
    explicit Fixture(const QString& role = QStringLiteral("OWNER")) : SignedInScreenFixture(true, role)
    {
        // Shared by the fixtures of the whole run. It is incremented before use, so the first
        // fixture starts on 2 March 2030 at 09:00 and the next one on 3 March.
        static int day = 0;
        t.clock.setNow(QDateTime(QDate(2030, 3, 1), QTime(9, 0)).addDays(++day));
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // Served in an order that is not alphabetical, so a test that finds Divers first proves
        // that the names were sorted. A test with other data calls serve() again before it opens
        // its screen.
        serve({ produit("riz", "Riz 5 kg", "éclairage"), produit("seau", "Seau", "Entretien"),
            produit("divers", "Divers") });
        harness.show(new QLabel("Accueil"));
    }
    // The body runs before the base class is destroyed, so the container can still be read here.
    // The value failureOf returns is not looked at.
    ~Fixture() { failureOf(t.container.read(catalogRepositoryProvider).flushCreations()); }
    // Sets the three answers together: a second call that gives only products also puts the
    // batches back to an empty list. The variants are always empty.
    void serve(QJsonArray list, QJsonArray batches = {})
    {
        t.server.on("GET", products, FakeResponse::json(list));
        t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(batches));
    }
    // Works for screens that have a chargementTermine signal. EditProductScreen signals
    // chargementsTermines instead, so its tests push it themselves. The QPointer turns null if the
    // screen is destroyed.
    template <typename Screen> QPointer<Screen> push(Screen* screen)
    {
        pushKeepingResult(screen, &Screen::chargementTermine);
        return screen;
    }
    // Reads the device copy, not the server, so it finds a product once a refresh or a screen has
    // stored it. An unknown id gives a default Product, which makes the caller's comparison fail
    // instead of crashing.
    Product local(const QString& id)
    {
        for (const Product& p : await(t.container.read(catalogRepositoryProvider).localProducts("shop-1", true)))
            if (p.id == id)
                return p;
        return {};
    }
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList names(const QList<Product>& list)
{
    return valeursDe(list, &Product::name);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name without that ending, which then runs once per row.
class TestCatalogScreens : public QObject
{
    Q_OBJECT
private slots:
    void listShowsTheDeviceCopyWithRayonChips()
    {
        Fixture f;
        auto screen = f.push(new CatalogScreen(f.t.container, boutiqueDeLOrganisation()));
        QCOMPARE(names(screen->products()), (QStringList { "Divers", "Riz 5 kg", "Seau" }));
        QVERIFY(!screen->message());
        // éclairage sorts as eclairage, before Entretien; products without a category come last.
        QStringList chips;
        // The buttons are collected in child order, so the comparison below covers the order of
        // the chips as well as their counts.
        for (QPushButton* chip : f.harness.find("filtresRayons")->findChildren<QPushButton*>())
            chips << chip->text();
        QCOMPARE(chips, (QStringList { "Tous (3)", "éclairage (1)", "Entretien (1)", "Sans catégorie (1)" }));
        QVERIFY(f.harness.click("rayon-Entretien"));
        f.harness.settle();
        // shownProducts() reflects the chosen rayon; it goes from three products to one here with
        // the search field left empty.
        QCOMPARE(names(screen->shownProducts()), QStringList { "Seau" });
    }

    // The chips a search leaves are the ones shown, each named after its rayon, with the search's counts and the
    // selection kept while its rayon is found; one rayon left shows no row.
    void rayonChipsFollowTheSearch_data()
    {
        // An expected chip is written "object name: text", with a final * when it is checked. An
        // empty rayon means that no chip is clicked before the searches.
        QTest::addColumn<QString>("rayon");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("chips");
        // The letter s is found in Seau, Savon and Divers but not in "Riz 5 kg": 2 in Entretien
        // plus 1 without a category gives 3, and the éclairage chip goes away.
        const QStringList narrowed { "rayon-tous: Tous (3)*", "rayon-Entretien: Entretien (2)",
            "rayon-Sans catégorie: Sans catégorie (1)" };
        QTest::newRow("narrowed") << "" << QStringList { "s" } << narrowed;
        QTest::newRow("rayon kept") << "Entretien" << QStringList { "s" }
                                    << QStringList { "rayon-tous: Tous (3)", "rayon-Entretien: Entretien (2)*",
                                           "rayon-Sans catégorie: Sans catégorie (1)" };
        // éclairage is chosen first, but the search leaves nothing in it, so the selection falls
        // back to "Tous" and the chips equal those of the first row.
        QTest::newRow("rayon no longer found") << "éclairage" << QStringList { "s" } << narrowed;
        // "sav" finds Savon alone, hence a single rayon and no chips.
        QTest::newRow("one rayon left") << "" << QStringList { "sav" } << QStringList {};
        // Two searches in a row: "sav" takes the chips away, then the empty text brings the four
        // products back. Entretien must still be selected although its chip was gone in between.
        QTest::newRow("emptied") << "Entretien" << QStringList { "sav", "" }
                                 << QStringList { "rayon-tous: Tous (4)", "rayon-éclairage: éclairage (1)",
                                        "rayon-Entretien: Entretien (2)*", "rayon-Sans catégorie: Sans catégorie (1)" };
    }
    void rayonChipsFollowTheSearch()
    {
        QFETCH(QString, rayon);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, chips);
        Fixture f;
        f.serve({ produit("riz", "Riz 5 kg", "éclairage"), produit("seau", "Seau", "Entretien"),
            produit("savon", "Savon", "Entretien"), produit("divers", "Divers") });
        auto screen = f.push(new CatalogScreen(f.t.container, boutiqueDeLOrganisation()));
        QCOMPARE(screen->products().size(), 4);
        if (!rayon.isEmpty())
            QVERIFY(f.harness.click("rayon-" + rayon));
        for (const QString& text : searches) {
            // A new spy for each text, made before the text is set. With one spy for the whole
            // loop, the signal of the first search would satisfy the wait of the second.
            QSignalSpy applied(screen, &CatalogScreen::filtreApplique);
            screen->searchField()->setText(text);
            QTRY_VERIFY(!applied.isEmpty());
            f.harness.settle();
        }
        QStringList shown;
        // Looks through the whole window and not just the row, so a chip left behind elsewhere is
        // noticed. A hidden chip counts if it has a name; a hidden one without a name is ignored.
        for (QPushButton* chip : f.harness.window()->findChildren<QPushButton*>()) {
            if (chip->objectName().startsWith("rayon-") || chip->property("variant") == "chip")
                if (chip->isVisible() || !chip->objectName().isEmpty())
                    shown << chip->objectName() + ": " + chip->text() + (chip->isChecked() ? "*" : "");
        }
        QCOMPARE(shown, chips);
        // The row itself must be absent when no chip is expected, not merely empty.
        QCOMPARE(bool(f.harness.find("filtresRayons")), !chips.isEmpty());
        // Narrower than the chips: the row scrolls sideways, no name is squeezed.
        f.harness.resize(400);
        QCOMPARE(textesCoupes(f.harness.window()), QStringList {});
    }

    void aSyncTickKeepsTheShopkeeperWhereHeScrolledWithoutASpinner()
    {
        Fixture f;
        QJsonArray catalogue;
        // Numbers are padded to three digits, from p000 to p499, so name order equals number
        // order. It also makes "Produit 4" match exactly 400 to 499, the 100 products awaited at
        // the end.
        for (int i = 0; i < 500; ++i)
            catalogue.append(
                produit(u"p%1"_qs.arg(i, 3, 10, QLatin1Char('0')), u"Produit %1"_qs.arg(i, 3, 10, QLatin1Char('0'))));
        f.serve(catalogue);
        auto screen = f.push(new CatalogScreen(f.t.container, boutiqueDeLOrganisation()));
        QCOMPARE(screen->products().size(), 500);
        // Held through a QPointer to tell a kept list from a rebuilt one: it must still be set
        // after a tick without changes and be null after the price change.
        QPointer<ListeEnColonnes> list = f.harness.find<ListeEnColonnes>("liste-produits");
        // The range has to exceed 3000, otherwise the scroll bar would clamp the value set next
        // and the later comparisons would test another position.
        QVERIFY(list && list->verticalScrollBar()->maximum() > 3000);
        list->verticalScrollBar()->setValue(3000);
        f.harness.settle();
        const ListeEnColonnes::Place place = list->place();
        // The place must not be the first item, or a list thrown back to the top could pass for
        // one that kept its place.
        QVERIFY(place.item > 0);

        // Whatever the screen shows between two turns of the event loop during the reload.
        bool spinner = false;
        bool syncDisabled = false;
        QTimer watch;
        // With an interval of 0 the timer fires whenever the event loop has no other events
        // waiting. The flags go from false to true and never back, so a spinner shown for a single
        // turn is still remembered at the end.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (BusyIndicator* b : f.harness.window()->findChildren<BusyIndicator*>())
                spinner = spinner || b->isVisible();
            syncDisabled = syncDisabled || !f.harness.find<QToolButton>("synchroniser")->isEnabled();
        });
        watch.start(0);
        // Announces a change to the screens and waits for the reload. QSignalSpy::wait() waits for
        // a further signal, so it would time out if the reload had already ended; hence the test
        // of done first. A failed check leaves this lambda alone, but the test is still marked as
        // failed.
        const auto tick = [&] {
            QSignalSpy done(screen.data(), &CatalogScreen::chargementTermine);
            prevenirLesEcrans(f.t.container);
            // The reload may end within the tick itself when every read is served from memory.
            if (done.isEmpty())
                QVERIFY(done.wait(quarnetWaitCeilingMs));
            f.harness.settle();
        };

        // Nothing changed: the very same list, not drawn again.
        tick();
        QVERIFY(list);
        QCOMPARE(list->verticalScrollBar()->value(), 3000);
        QCOMPARE(list->place(), place);

        // A price changed on the server: the list is drawn again, where it was.
        QJsonObject changed = catalogue[450].toObject();
        // toObject() gives a copy, so the changed product has to be put back into the array before
        // it is served.
        changed.insert("salePrice", 750);
        catalogue[450] = changed;
        f.serve(catalogue);
        // Makes the device copy old enough to be read again; without this step the tick would not
        // fetch the new price.
        f.t.clock.advance(CatalogRepository::freshForMs);
        tick();
        QCOMPARE(f.local("p450").salePrice, 750.0);
        QVERIFY(!list);
        // The old list is gone, so the new one is looked up by name. Its place may be restored a
        // little later, hence the repeated comparison.
        QTRY_COMPARE(f.harness.find<ListeEnColonnes>("liste-produits")->place(), place);
        watch.stop();
        QVERIFY(!spinner);
        QVERIFY(!syncDisabled);

        // A new search starts its list at the top.
        screen->searchField()->setText("Produit 4");
        QVERIFY(waitFor([&] { return screen->products().size() == 100; }));
        f.harness.settle();
        QCOMPARE(f.harness.find<ListeEnColonnes>("liste-produits")->verticalScrollBar()->value(), 0);
    }

    void eachCardShowsItsOwnProductWhileTheUserTypes()
    {
        Fixture f;
        QJsonObject banane = produit("banane", "Banane plantain");
        // A deactivated product stays out of the list until the switch is on, which is why the
        // switch is set before "reactiver-banane" is looked for.
        banane.insert("active", false);
        f.serve({ produit("aubergine", "Aubergine", "Légumes"), banane });
        auto screen = f.push(new CatalogScreen(f.t.container, boutiqueDeLOrganisation()));
        QVERIFY(f.harness.find("produit-aubergine"));
        screen->deactivatedSwitch()->setChecked(true);
        QTRY_VERIFY(f.harness.find("reactiver-banane") && f.harness.find("reactiver-banane")->isVisible());

        // The card that showed the aubergine shows the deactivated banana, then the aubergine again: nothing of
        // the other product stays on it.
        QTest::keyClicks(screen->searchField(), "ban");
        QTRY_COMPARE(names(screen->shownProducts()), QStringList { "Banane plantain" });
        f.harness.settle();
        QVERIFY(f.harness.find("produit-banane") && !f.harness.find("produit-aubergine"));
        QVERIFY(f.harness.find("reactiver-banane")->isVisible());
        QVERIFY(f.harness.find("badge-desactive")->isVisible());
        screen->searchField()->setText("aub");
        QTRY_COMPARE(names(screen->shownProducts()), QStringList { "Aubergine" });
        f.harness.settle();
        QVERIFY(!f.harness.find("reactiver-banane") && !f.harness.find("badge-desactive"));
        QVERIFY(f.harness.shows("Légumes"));
        QVERIFY(!f.harness.shows("Banane plantain"));
        // A tap opens the product the card shows now.
        QVERIFY(f.harness.click("produit-aubergine"));
        QTRY_VERIFY(qobject_cast<EditProductScreen*>(f.harness.navigator()->top()));
        // Gathers the text of every line edit on the opened screen, so the check does not depend
        // on which field holds the name.
        QStringList fields;
        for (QLineEdit* field : f.harness.navigator()->top()->findChildren<QLineEdit*>())
            fields << field->text();
        QVERIFY(fields.contains("Aubergine"));
        QVERIFY(!fields.contains("Banane plantain"));
    }

    // A search that finds nothing says so and keeps the list, built once, for the next key: emptying it shows the
    // same list with its cards and chips again.
    void aSearchThatFindsNothingKeepsTheListForTheNextKey()
    {
        Fixture f;
        f.serve({ produit("riz", "Riz 5 kg", "Épicerie"), produit("seau", "Seau", "Entretien") });
        auto screen = f.push(new CatalogScreen(f.t.container, boutiqueDeLOrganisation()));
        const QPointer<QWidget> list = f.harness.find("liste-produits");
        QVERIFY(list && f.harness.find("rayon-tous"));

        QSignalSpy applied(screen, &CatalogScreen::filtreApplique);
        screen->searchField()->setText("introuvable");
        QTRY_VERIFY(!applied.isEmpty());
        f.harness.settle();
        QVERIFY(screen->shownProducts().isEmpty());
        QVERIFY(f.harness.find("aucunProduit") && f.harness.find("aucunProduit")->isVisible());
        // Hidden but not destroyed: the pointer taken before the search is still valid here.
        QVERIFY(!list->isVisible());
        QVERIFY(!f.harness.find("rayon-tous") && !f.harness.find("produit-riz"));

        // Forgets the signal of the first search, so that the wait below is for the emptied field.
        applied.clear();
        screen->searchField()->clear();
        QTRY_VERIFY(!applied.isEmpty());
        f.harness.settle();
        // If the list had been destroyed the QPointer would give null, so a new list could not
        // pass for the old one even at the same address.
        QCOMPARE(f.harness.find("liste-produits"), list.data());
        QVERIFY(list->isVisible() && !f.harness.find("aucunProduit"));
        QVERIFY(f.harness.find("produit-riz")->isVisible() && f.harness.find("produit-seau")->isVisible());
        QVERIFY(f.harness.find("rayon-tous")->isVisible());
        QCOMPARE(f.harness.find<QPushButton>("rayon-tous")->text(), QStringLiteral("Tous (2)"));
    }

    void refreshDueAndFailingKeepsTheListWithTheOfflineMessage()
    {
        Fixture f;
        auto screen = f.push(new CatalogScreen(f.t.container, boutiqueDeLOrganisation()));
        // The number of reads after opening, against which the next click is compared.
        const int reads = f.t.server.count("GET", products);
        // Read under 120 s ago: no request, no message.
        f.t.clock.advance(60'000);
        QVERIFY(f.harness.clickAndWait("synchroniser", screen.data(), &CatalogScreen::chargementTermine));
        QCOMPARE(f.t.server.count("GET", products), reads);
        QVERIFY(!screen->message());
        // Due, and the server fails: the list stays with the offline message.
        f.t.clock.advance(CatalogRepository::freshForMs);
        // Replaces the good answer set by the fixture; the three products still expected below can
        // then come only from the device.
        f.t.server.on("GET", products, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        QSignalSpy filtered(screen.data(), &CatalogScreen::filtreApplique);
        QVERIFY(f.harness.clickAndWait("synchroniser", screen.data(), &CatalogScreen::chargementTermine));
        QVERIFY(!filtered.isEmpty()); // the local read came before the refresh
        QCOMPARE(screen->message().value_or(QString()), QString("Hors ligne — affichage du catalogue en cache."));
        QVERIFY(f.harness.shows("Hors ligne — affichage du catalogue en cache."));
        QCOMPARE(screen->products().size(), 3);
        // Offline: nothing is asked, nothing is said.
        f.t.connectivity.setOnline(false);
        // The failed request was counted too, so a new starting number is needed before going
        // offline.
        const int failed = f.t.server.count("GET", products);
        QVERIFY(f.harness.clickAndWait("synchroniser", screen.data(), &CatalogScreen::chargementTermine));
        QCOMPARE(f.t.server.count("GET", products), failed);
        QVERIFY(!screen->message());
    }

    void editScreenShowsACartonStockAndRefusesOfflineChanges()
    {
        Fixture f;
        QJsonObject carton = produit("eau", "Eau Tangui (carton)");
        carton.insert("unitOfMeasure", "CARTON");
        carton.insert("packagingSize", 12);
        carton.insert("currentStock", 26);
        f.serve({ carton });
        // Stores the carton on the device, so that local("eau") below finds it.
        await(f.t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1", true));
        auto* screen = new EditProductScreen(f.t.container, boutiqueDeLOrganisation(), f.local("eau"));
        QSignalSpy loaded(screen, &EditProductScreen::chargementsTermines);
        f.harness.pushKeepingResult(screen, f.result, &f.closed);
        // Loading may already have ended while the screen was being pushed; waiting without
        // checking first would then run into the time limit.
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        // 26 pieces in cartons of 12 make 2 cartons (24 pieces) and 2 pieces left over.
        QCOMPARE(screen->stockLine(), QString("Stock actuel : 26 pièce (non modifiable ici) — = 2 carton + 2 pièce"));
        const QString saleMode = QStringLiteral("Le prix de VENTE saisi ci-dessus est le prix de");
        QVERIFY(f.harness.shows(saleMode));
        QVERIFY(f.harness.shows("1 pièce"));
        // A size of 0 is refused and would not divide.
        f.harness.find<TextFormField>("tailleConditionnement")->setText("0");
        QVERIFY(f.harness.click("enregistrerProduit"));
        f.harness.settle();
        QCOMPARE(
            f.harness.find<TextFormField>("tailleConditionnement")->errorText(), QString("Entrez une valeur valide."));
        QVERIFY(!f.harness.shows(saleMode));
        // A valid size again, so that the field no longer stops the save and the refusal comes
        // from being offline.
        f.harness.find<TextFormField>("tailleConditionnement")->setText("12");
        f.t.connectivity.setOnline(false);
        QVERIFY(f.harness.clickAndWait("enregistrerProduit", screen, &EditProductScreen::actionTerminee));
        QCOMPARE(screen->errorText(), QString("Hors ligne : impossible de modifier ce produit."));
        // A refused save leaves the screen open.
        QVERIFY(!f.closed);
    }

    void deleteRefusalsAreShownWordForWord()
    {
        Fixture f;
        await(f.t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1", true));
        LocalDatabase& db = *await(f.database.helper().database());
        // A sale set aside with a "seau" in it, written straight into the table. It blocks the
        // deletion of that product, while the queued sale below blocks that of "riz".
        await(db.insert("held_carts",
            { { "id", "panier-1" }, { "shop_id", "shop-1" },
                { "lines_json",
                    R"([{"productId":"seau","productName":"Seau","unitPrice":1500,"currency":"XAF","quantity":1}])" },
                { "held_at", "2030-03-01T09:00:00.000" } }));
        // What a sale names, as its feature declares it.
        enregistrerSynchronisationDesVentes(f.t.container);
        await(f.t.container.read(syncQueueServiceProvider)
                  .enqueue("SALE_CREATED",
                      QJsonObject { { "items", QJsonArray { QJsonObject { { "productId", "riz" } } } } }, "shop-1"));
        // Each product meets one obstacle, so each message is tied to its own cause: the waiting
        // sale for "riz", the held cart for "seau".
        for (const auto& [id, message] :
            { std::pair { QString("riz"),
                  QString(
                      "Des ventes ou des mouvements de stock de ce produit attendent encore d'être envoyés. Attendez "
                      "leur envoi, puis réessayez.") },
                std::pair { QString("seau"),
                    QString("Ce produit est dans une vente mise de côté sur ce téléphone. Terminez-la ou supprimez-la, "
                            "puis réessayez.") } }) {
            auto* screen = new EditProductScreen(f.t.container, boutiqueDeLOrganisation(), f.local(id));
            QSignalSpy loaded(screen, &EditProductScreen::chargementsTermines);
            f.harness.pushKeepingResult(screen, f.result, &f.closed);
            QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
            f.harness.settle();
            QVERIFY(f.harness.click("supprimerProduit"));
            QTRY_VERIFY(f.harness.find("confirmerSuppression"));
            QVERIFY(f.harness.clickAndWait("confirmerSuppression", screen, &EditProductScreen::actionTerminee));
            QCOMPARE(screen->errorText(), message);
            // The refusal leaves the screen open, so it is closed by hand before the next
            // product's screen is pushed.
            f.harness.navigator()->pop();
            f.harness.settle();
        }
    }

    void variantsDeclaredOfflineCloseWithTrueAndZeroStock()
    {
        Fixture f;
        await(f.t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1", true));
        // Cut after the refresh, because the product must already be on the device for the rest to
        // work offline.
        f.t.connectivity.setOnline(false);
        auto* screen = new EditProductScreen(f.t.container, boutiqueDeLOrganisation(), f.local("riz"));
        f.harness.pushKeepingResult(screen, f.result, &f.closed);
        f.harness.settle();
        QVERIFY(f.harness.click("tuile-declinaisons"));
        QTRY_VERIFY(f.harness.find("valeur1"));
        f.harness.find<TextFormField>("valeur1")->setText("42");
        QVERIFY(f.harness.click("declinerConfirmer"));
        QTRY_VERIFY(f.closed);
        // The screen closes by itself and hands true back to whoever opened it.
        QCOMPARE(*f.result, QVariant(true));
        const Product riz = f.local("riz");
        // The test types a value but no label, so "Taille" is what the screen provides by itself.
        // The stock checked next was 10 before the product was split into variants.
        QCOMPARE(riz.variantAxis1Label.value_or(QString()), QString("Taille"));
        QCOMPARE(riz.currentStock, 0.0);
    }

    // One row per role. An empty role must be treated like an employee: the batches are readable,
    // but there is no menu on them.
    void batchesReadTheirExpiryAndCountOnlyCurrentOnes_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("correctsDates");
        QTest::newRow("owner") << "OWNER" << true;
        QTest::newRow("employee") << "EMPLOYEE" << false;
        QTest::newRow("empty role") << "" << false;
    }
    void batchesReadTheirExpiryAndCountOnlyCurrentOnes()
    {
        QFETCH(QString, role);
        QFETCH(bool, correctsDates);
        Fixture f(role);
        QJsonObject riz = produit("riz", "Riz 5 kg");
        riz.insert("tracksBatches", true);
        // Taken from the fake clock, since the starting day depends on how many fixtures came
        // before; fixed expiry dates would give other texts from one run to another.
        const QDate today = f.t.clock.now().toLocalTime().date();
        // The stock is 4 + 3 + 0 = 7. Two batches are current, l1 and l2: the expired one counts
        // because 3 are left in it, while l3 is used up although its date is still 20 days away.
        f.serve({ riz },
            { lot("l1", 4, today.addDays(1).toString(Qt::ISODate)),
                lot("l2", 3, today.addDays(-2).toString(Qt::ISODate), true),
                lot("l3", 0, today.addDays(20).toString(Qt::ISODate)) });
        await(f.t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1", true));
        auto screen = f.push(new ProductBatchesScreen(f.t.container, boutiqueDeLOrganisation(), f.local("riz")));
        QCOMPARE(screen->batches().size(), 3);
        QVERIFY(f.harness.shows("Périme demain"));
        QVERIFY(f.harness.shows("Périmé depuis 2 jours"));
        QVERIFY(f.harness.shows("Lot épuisé"));
        QVERIFY(f.harness.shows("7 en stock"));
        QVERIFY(f.harness.shows("2 lot(s) en cours"));
        f.harness.settle();
        // Even the used-up batch has a menu for the owner, and has none for the other roles.
        QCOMPARE(f.harness.find("menu-lot-l3") != nullptr, correctsDates);
    }

    void oneNamedPartIsRefusedAndAnEmployeeOnlyGetsTheRefusal()
    {
        Fixture f(QStringLiteral("EMPLOYEE"));
        await(f.t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1", true));
        // Declaring parts works without the network.
        f.t.connectivity.setOnline(false);
        auto screen = f.push(new ProductPartsScreen(f.t.container, boutiqueDeLOrganisation(), f.local("riz")));
        // The first part is filled in and the second left blank, which makes one named part: too
        // few for a composed product.
        f.harness.find<TextFormField>("morceau-nom-1")->setText("Boîtier");
        f.harness.find<TextFormField>("morceau-prix-1")->setText("300");
        f.harness.find<TextFormField>("nombreComplets")->setText("2");
        QVERIFY(f.harness.clickAndWait("enregistrerMorceaux", screen.data(), &ProductPartsScreen::actionTerminee));
        QCOMPARE(screen->errorText(),
            QString("Un produit composé a au moins deux morceaux. Sinon, enregistrez-le comme un produit ordinaire."));
        // The refusal comes before anything is queued for the server, so nothing is left to send.
        QVERIFY(await(f.t.container.read(syncQueueServiceProvider).pendingOperations("shop-1")).isEmpty());

        // Declared, then an employee without the right asks to correct a part: only the refusal shows.
        f.harness.find<TextFormField>("morceau-nom-2")->setText("Cordon");
        f.harness.find<TextFormField>("morceau-prix-2")->setText("200");
        QVERIFY(f.harness.click("enregistrerMorceaux"));
        QTRY_VERIFY(f.closed);
        // The fixture has one flag for the screens it pushes; it is still true from the screen
        // that has just closed.
        f.closed = false;
        auto parts = f.push(new ProductPartsScreen(f.t.container, boutiqueDeLOrganisation(), f.local("riz")));
        QTRY_COMPARE(parts->parts().size(), 2);
        f.harness.settle();
        // The ids of the parts are not known in advance, so the name of the widget is built from
        // the part that was read back.
        QWidget* first = f.harness.find(QStringLiteral("morceau-") + parts->parts().first().id);
        QVERIFY(first);
        // Clicks near the top left corner of the card; without a position, QTest would click its
        // centre.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(f.harness.find("action-stock"));
        QVERIFY(f.harness.clickAndWait("action-stock", parts.data(), &ProductPartsScreen::actionTerminee));
        QVERIFY(f.harness.shows("Vous n'êtes pas autorisé à corriger le stock."));
        // The quantity field must not open at all, rather than open and refuse the count
        // afterwards.
        QVERIFY(!f.harness.find("comptage-quantite"));
    }
};

QUARNET_TEST(TestCatalogScreens)

} // namespace tst_catalog_screens

#include "tst_catalog_screens.moc"
