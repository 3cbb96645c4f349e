/*
 * Drives the product creation and edit forms, the weight pricing dialogs, the bulk price change
 * and the catalogue through their widgets, then checks what reached the screen, the offline queue
 * or the fake server. Nearly all tests build an OutilsFixture, which signs a user in to shop-1 and
 * puts a plain label at the bottom of the navigator. A test then stubs the routes it needs, pushes
 * a screen and waits for its loading signal, fills fields by string key, and clicks while waiting
 * for the screen's completion signal. Stubs, role and connectivity have to be in place before the
 * push, because the screen starts loading then. Offline runs look at the pending operations,
 * online runs at the recorded requests.
 */
#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "fake_file_dialogs.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/add_product_screen.h"
#include "features/catalog/presentation/catalog_screen.h"
#include "features/catalog/presentation/changer_les_prix_screen.h"
#include "features/catalog/presentation/edit_product_screen.h"
#include "features/catalog/presentation/poids_et_tarif.h"
#include "features/catalog/presentation/price_tools_registration.h"
#include "features/catalog/presentation/product_form_fields.h"
#include "features/catalog/presentation/product_form_pieces.h"
#include "features/catalog/presentation/weight_rates_screen.h"
#include "queued_sales.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tst_price_tools {

namespace {

// Common start for the tests below: shop-1 is known, its product list is empty, and a label stands
// under whatever is pushed, so a closing screen has something to return to. The closed flag and
// the result that the tests read belong to the base fixture and follow the screen given to push().
struct OutilsFixture : SignedInScreenFixture
{
    // The base is built with true whatever the online argument says; the wanted connectivity is
    // set further down. Tests about the offline queue or offline refusals pass false, those about
    // server exchanges keep the default.
    explicit OutilsFixture(bool online = true, const QString& role = QStringLiteral("OWNER"))
        : SignedInScreenFixture(true, role)
    {
        // The counter lives as long as the process, so each fixture starts one day after the one
        // before: the first at 9:00 on 2 March 2031, the second on 3 March. No two tests share a
        // clock time.
        static int day = 0;
        t.clock.setNow(QDateTime(QDate(2031, 3, 1), QTime(9, 0)).addDays(++day));
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // Default answer for a screen that reads the catalogue. A test that needs products, or a
        // failing read, registers the same route again and relies on the later answer replacing
        // this one.
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(QJsonArray {}));
        t.connectivity.setOnline(online);
        harness.show(new QLabel("Accueil"));
    }
    // Returns a QPointer because the screen can be deleted once it closes; the pointer then turns
    // null instead of dangling. Tests that read the screen after a close must allow for that.
    template <typename Screen, typename Signal> QPointer<Screen> push(Screen* screen, Signal loadedSignal)
    {
        pushKeepingResult(screen, loadedSignal);
        return screen;
    }
    // Replaces the whole text of a field at once, so calling it again on the same key corrects the
    // earlier entry. QLineEdit::setText emits textChanged but not textEdited, so code that listens
    // for a user's own typing is not reached this way. The QVERIFY2 leaves only this helper, not
    // the test that called it, but the test is still marked as failed.
    void type(const QString& key, const QString& text)
    {
        auto* field = harness.find<TextFormField>(key);
        QVERIFY2(field, qPrintable(key));
        field->edit()->setText(text);
    }
    // Waits for the signal that the click sets off, and prints the key on failure, so that a
    // missing button or a signal that never came can be told from its neighbours. It works for
    // refusals too, as long as the screen emits its signal then.
    template <typename Screen, typename Signal> void clickAndWait(const QString& key, Screen* screen, Signal signal)
    {
        QVERIFY2(harness.clickAndWait(key, screen, signal), qPrintable(key));
    }
};

} // namespace

// Creation form tests, mostly offline so that the outcome can be read as one queued
// PRODUCT_CREATED operation. Qt Test runs each slot once per row of the slot with the same name
// ending in _data, and once when there is none.
class TestProductCreationForm : public QObject
{
    Q_OBJECT
private slots:
    // Amounts typed per carton are stored per piece. With 12 pieces to a carton, prices are
    // divided (6000 / 12 = 500, 4800 / 12 = 400, 5400 / 12 = 450) and quantities multiplied (2
    // cartons = 24 pieces, a minimum of 1 = 12, wholesale from 1 = 12).
    void cartonPricesAndStockAreQueuedPerPiece()
    {
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        f.type("nomProduit", "Eau minérale");
        // Emitting the signal stands in for opening the menu and picking a line. The unit comes
        // before the other fields because it decides what the sizes, prices and quantities typed
        // next refer to.
        emit f.harness.find<DropdownFormField>("uniteDeMesure")->chosen("CARTON");
        f.type("tailleConditionnement", "12");
        f.type("prixVente", "6000");
        f.type("prixAchat", "4800");
        // Two and a half cartons would make 30 whole pieces, yet the entry is refused: the check
        // is on the quantity as typed in the chosen unit, not on the converted one.
        f.type("stockDepart", "2,5");
        f.type("stockMinimum", "1");
        f.type("prixDeGros", "5400");
        f.type("gros-a-partir-de", "1");
        f.harness.click("ajouter");
        f.harness.settle();
        QCOMPARE(f.harness.find<TextFormField>("stockDepart")->errorText(),
            QStringLiteral("Cette unité ne permet pas de quantité décimale."));
        // A refused submission must leave no trace: no product in the series and no result for the
        // caller.
        QVERIFY(screen->series().isEmpty() && !screen->result());

        // Only the faulty field is typed again; the other values must have survived the refusal
        // for the amounts below to come out right.
        f.type("stockDepart", "2");
        f.clickAndWait("ajouter", screen.data(), &AddProductScreen::creationTerminee);
        const QList<PendingOperation> ops = await(f.t.container.read(syncQueueServiceProvider).pendingOperations());
        // One operation, not two, also shows that the refused first click queued nothing. The size
        // is compared before first() is called, since first() on an empty list is undefined.
        QCOMPARE(ops.size(), 1);
        QCOMPARE(ops.first().operationType, QStringLiteral("PRODUCT_CREATED"));
        const QJsonObject p = ops.first().payload;
        QCOMPARE(p.value("salePrice").toDouble(), 500.0);
        QCOMPARE(p.value("purchasePrice").toDouble(), 400.0);
        QCOMPARE(p.value("initialStock").toDouble(), 24.0);
        QCOMPARE(p.value("minStock").toDouble(), 12.0);
        QCOMPARE(p.value("wholesalePrice").toDouble(), 450.0);
        QCOMPARE(p.value("wholesaleMinQuantity").toDouble(), 12.0);
        QVERIFY(f.closed);
        QCOMPARE(*f.result, QVariant(true));
    }

    // Without a connection the product is queued but its photo is not: the form still closes with
    // true, and a message tells the user to add the photo later.
    void aPhotoOfflineIsLeftForLaterAndTheFormCloses()
    {
        QTemporaryDir folder;
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(folder.filePath("savon.png")));
        // The fake dialogs are declared before the fixture and so outlive it, which keeps the
        // answer available for as long as the screen exists.
        FakeFileDialogs dialogs;
        dialogs.answerImageWith(folder.filePath("savon.png"));
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        f.type("nomProduit", "Savon");
        f.type("prixVente", "500");
        f.type("stockDepart", "3");
        QVERIFY(f.harness.click("ajouterPhoto"));
        // The picture is read after the click returns, so its appearance is polled. Submitting
        // earlier could record a product with no photo chosen, and the message below would never
        // be tested.
        QTRY_VERIFY(f.harness.find<ProductPhotoField>("photo-produit")->shownPhoto().has_value());
        f.clickAndWait("ajouter", screen.data(), &AddProductScreen::creationTerminee);
        QTRY_VERIFY(f.closed);
        QCOMPARE(*f.result, QVariant(true));
        QVERIFY(f.harness.shows("Produit enregistré, mais la photo n'a pas pu être envoyée. Vous êtes hors ligne : "
                                "ajoutez-la plus tard."));
        const QList<PendingOperation> ops = await(f.t.container.read(syncQueueServiceProvider).pendingOperations());
        QCOMPARE(ops.size(), 1);
        QCOMPARE(ops.first().operationType, QStringLiteral("PRODUCT_CREATED"));
        // Nothing was sent: neither the product nor its photo.
        for (const RecordedRequest& r : f.t.server.requests())
            QCOMPARE(r.method, QString("GET"));
    }

    // A photo chosen, then moved or damaged before the form could read it: the form says why, keeps what it
    // showed, and the product is recorded without it.
    void aPhotoThatCannotBeReadIsSaid_data()
    {
        // A null array means that no file is written at all, which is different from an empty
        // file; the test tells them apart with isNull().
        QTest::addColumn<QByteArray>("bytes"); // none: the file is gone
        QTest::addColumn<QString>("said");
        QTest::newRow("moved") << QByteArray()
                               << "L’image « savon.png » n’a pas pu être lue : le fichier a été déplacé";
        QTest::newRow("damaged") << QByteArray("\x89PNG tronqué") << "L’image « savon.png » ne s’ouvre pas";
    }
    void aPhotoThatCannotBeReadIsSaid()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QTemporaryDir folder;
        // In the "moved" row the file is never created, while the dialog still answers with its
        // path. The form therefore meets the missing file only when it tries to read it.
        if (!bytes.isNull()) {
            QFile file(folder.filePath("savon.png"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        FakeFileDialogs dialogs;
        dialogs.answerImageWith(folder.filePath("savon.png"));
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        QVERIFY(f.harness.click("ajouterPhoto"));
        QTRY_VERIFY2(f.harness.shows(said), qPrintable(f.harness.visibleTexts().join(" | ")));
        QVERIFY(!f.harness.find<ProductPhotoField>("photo-produit")->shownPhoto().has_value());
        // After the failure the field is as it was before: no photo shown and the add button still
        // there for another try. The dialog count of one shows that the form did not reopen the
        // file choice by itself.
        QVERIFY(f.harness.find("ajouterPhoto")->isVisible());
        QCOMPARE(dialogs.openedCount(), 1);
    }

    // The packaging size divides the typed prices, as in 6000 / 12, so zero would leave no price
    // per piece. The error has to sit on the size field, and the form has to stay without a
    // result.
    void packagingSizeZeroIsRefused()
    {
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        f.type("nomProduit", "Eau");
        emit f.harness.find<DropdownFormField>("uniteDeMesure")->chosen("CARTON");
        f.type("tailleConditionnement", "0");
        f.type("prixVente", "6000");
        f.harness.click("ajouter");
        f.harness.settle();
        QCOMPARE(f.harness.find<TextFormField>("tailleConditionnement")->errorText(),
            QStringLiteral("Entrez une valeur valide."));
        QVERIFY(!screen->result());
    }

    // The percentage is taken on the purchase price: 1234 - 1000 = 234, and 234 / 1000 = 23.4,
    // shown as 23 %. Taken on the sale price it would be about 19 %, so the first row tells the
    // two formulas apart.
    void marginHintIsAMarkupOnThePurchasePrice_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("hint");
        QTest::newRow("gain") << "1234"
                              << "1000"
                              << "Vous gagnez 234 FCFA sur chaque (23 % de marge sur l'achat).";
        QTest::newRow("zero") << "1000"
                              << "1000"
                              << "Vous ne gagnez rien sur ce produit (prix de vente = prix d'achat).";
        // A sale price of zero counts as not filled in yet: the hint stays empty instead of
        // announcing a loss of 1000.
        QTest::newRow("no sale price") << "0"
                                       << "1000"
                                       << "";
    }
    void marginHintIsAMarkupOnThePurchasePrice()
    {
        QFETCH(QString, sale);
        QFETCH(QString, purchase);
        QFETCH(QString, hint);
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        f.type("prixVente", sale);
        f.type("prixAchat", purchase);
        // The text may hold narrow no-break spaces (U+202F) or no-break spaces (U+00A0), which
        // look like ordinary ones but do not compare equal. Both are turned into plain spaces
        // before the comparison.
        QCOMPARE(screen->marginHint().replace(QChar(0x202F), ' ').replace(QChar(0xA0), ' '), hint);
    }

    // Adding several products in a row keeps the form open and counts them on its closing button.
    // Leaving with the back action must then still report true, since products were created, and
    // keep the last one as the result.
    void aSeriesEndsWithItsLastProduct()
    {
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        // Name and price are typed anew on each round, and the wait for creationTerminee keeps the
        // second product from being typed while the first is still being recorded.
        for (const QString name : { "Savon", "Bougie" }) {
            f.type("nomProduit", name);
            f.type("prixVente", "100");
            f.clickAndWait("ajouterEtUnAutre", screen.data(), &AddProductScreen::creationTerminee);
        }
        QVERIFY(f.harness.shows("Terminer (2 ajoutés)"));
        QVERIFY(!f.closed);
        screen->goBack();
        QTRY_VERIFY(f.closed);
        QCOMPARE(*f.result, QVariant(true));
        // The screen may already be deleted once it has closed. The QPointer is tested first so
        // that result() is not called on a null pointer.
        QCOMPARE(screen ? screen->result()->product.name : QStringLiteral("Bougie"), QStringLiteral("Bougie"));
    }

    // Ticking the variants box changes what follows the creation: the result carries a follow-up
    // and the variants screen opens, even offline. The first axis is labelled "Taille" although
    // the test types no label.
    void variantsTickedOfflineOpenTheVariantsScreen()
    {
        OutilsFixture f(false);
        auto screen = f.push(
            new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
        f.type("nomProduit", "Robe");
        f.type("prixVente", "5000");
        f.harness.find<QCheckBox>("declinaisons")->setChecked(true);
        f.harness.settle();
        // Adding another product at once would compete with moving on to the variants, so that
        // button has to disappear when the box is ticked.
        QVERIFY(!f.harness.find("ajouterEtUnAutre")->isVisible());
        f.clickAndWait("ajouter", screen.data(), &AddProductScreen::creationTerminee);
        QTRY_VERIFY(f.harness.find("product-variants-screen") || f.harness.shows("Déclinaisons"));
        QCOMPARE(screen->result()->followUp, std::optional(ProductFollowUp::variants));
        QCOMPARE(screen->result()->product.variantAxis1Label, std::optional<QString>("Taille"));
    }

    // Creation and edit show the same wholesale block: its hint, and the unit its quantity is typed in.
    void bothProductFormsShowTheWholeWholesaleBlock_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("example");
        // Creation types prices per carton at first, the edit screen per piece.
        QTest::newRow("creation") << false << "À partir de (en carton)"
                                  << "Ex. 1 carton entier";
        QTest::newRow("edit") << true << "À partir de (en pièce)"
                              << "Ex. 1 pièce entier";
    }
    void bothProductFormsShowTheWholeWholesaleBlock()
    {
        QFETCH(bool, editing);
        QFETCH(QString, label);
        QFETCH(QString, example);
        OutilsFixture f(false);
        // The edited product is also sold in cartons of 12, and still its labels must speak of
        // pieces: the difference comes from the form, not from the product's unit.
        if (editing) {
            Product eau;
            eau.id = "eau";
            eau.shopId = "shop-1";
            eau.name = "Eau (carton)";
            eau.currency = "XAF";
            eau.salePrice = 500;
            eau.unitOfMeasure = "CARTON";
            eau.packagingSize = 12;
            eau.active = true;
            f.push(new EditProductScreen(f.t.container, boutiqueDeLOrganisation(), eau),
                &EditProductScreen::chargementsTermines);
        } else {
            f.push(
                new AddProductScreen(f.t.container, boutiqueDeLOrganisation()), &AddProductScreen::chargementsTermines);
            // A new form has to be given the carton and its size first; the wholesale label takes
            // its unit from that choice.
            emit f.harness.find<DropdownFormField>("uniteDeMesure")->chosen("CARTON");
            f.type("tailleConditionnement", "12");
        }
        f.harness.settle();
        QVERIFY(
            f.harness.shows("Prix réduit appliqué automatiquement à partir d'une certaine quantité. Laissez vide si "
                            "vous vendez au même prix quelle que soit la quantité."));
        QVERIFY(f.harness.shows("Tarif de gros exprimé pour"));
        auto* from = f.harness.find<TextFormField>("gros-a-partir-de");
        QCOMPARE(from->labelWidget()->text(), label);
        QCOMPARE(from->edit()->placeholderText(), example);
    }

    // The shop's list of categories places the product's category again until the user chose or typed one.
    void theCategoryFollowsTheShopListUntilTheUserChooses_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("custom");
        QTest::newRow("untouched") << false << "Jouets"
                                   << "";
        QTest::newRow("typed first") << true << "Autres"
                                     << "Jouets en bois";
    }
    // Loading the shop's categories may move an untouched "Jouets" from the free text to the list,
    // but must not overwrite what the user typed in the meantime. The typed row makes its edit
    // before the load to bring that case about.
    void theCategoryFollowsTheShopListUntilTheUserChooses()
    {
        QFETCH(bool, typed);
        QFETCH(QString, value);
        QFETCH(QString, custom);
        OutilsFixture f(true);
        f.t.server.on("GET", "/api/shops/shop-1/categories",
            FakeResponse::json(QJsonArray {
                QJsonObject { { "id", "c1" }, { "shopId", "shop-1" }, { "name", "Jouets" }, { "sortOrder", 0 } } }));
        CategoryFields fields(QStringLiteral("Jouets"));
        // Not a default category: it starts under "Autres", as typed.
        QCOMPARE(fields.value(), QStringLiteral("Autres"));
        QCOMPARE(fields.custom()->text(), QStringLiteral("Jouets"));
        if (typed) {
            // Key presses are used here instead of setText because they emit textEdited, the
            // signal by which a QLineEdit tells a user's edit from a change made by code.
            fields.custom()->edit()->clear();
            QTest::keyClicks(fields.custom()->edit(), "Jouets en bois");
        }
        await(fields.loadShopCategories(f.t.container, "shop-1"));
        // The list receives the new option in both rows; only the selection differs between them.
        QVERIFY(fields.options().contains("Jouets"));
        QCOMPARE(fields.value(), value);
        QCOMPARE(fields.custom()->text(), custom);
        // The category comes from the free text while "Autres" is selected, and from the selected
        // option otherwise: "Jouets en bois" for the typed row, "Jouets" for the untouched one.
        QCOMPARE(fields.category(), std::optional<QString>(typed ? custom : value));
    }
};

// Tests of prices derived from a weight, of price changes over many products, and of who sees
// those actions in the catalogue. They run online by default, as the previews and repricing are
// answered by the server stubs.
class TestWeightAndPriceTools : public QObject
{
    Q_OBJECT
private slots:
    void rateFormExample_data()
    {
        QTest::addColumn<QString>("perGram");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("example");
        // The example piece weighs 3.5 g. At 20 per gram with a fixed fee of 80 it comes to 70 +
        // 80 = 150, which is rounded up to 200. At 10 per gram with no fee it comes to 35, which
        // is rounded down to 0, and then no example is shown rather than a price of nothing.
        QTest::newRow("fixed fee") << "20"
                                   << "80"
                                   << "Exemple : une pièce de 3,5 g coûte 200 FCFA.";
        QTest::newRow("rounds to nothing") << "10"
                                           << ""
                                           << "";
    }
    void rateFormExample()
    {
        QFETCH(QString, perGram);
        QFETCH(QString, fee);
        QFETCH(QString, example);
        OutilsFixture f;
        auto* form = new FormulaireTarif(std::nullopt, "XAF");
        f.harness.navigator()->showDialog(form);
        f.harness.settle();
        // The fixed fee has to be selected before its amount is typed; the row with no fee leaves
        // the form's initial choice alone.
        if (!fee.isEmpty())
            f.harness.click("facon-FIXED");
        f.type("tarif-cours", perGram);
        f.type("tarif-facon", fee);
        QCOMPARE(form->example().replace(QChar(0x202F), ' ').replace(QChar(0xA0), ' '), example);
    }

    // With this rate, 3.5 g × 10 = 35, and with a rounding step of 100 the price becomes 0. The
    // dialog must refuse it on the spot and send no PUT.
    void weightDialogRefusesAPriceOfNothing()
    {
        OutilsFixture f;
        f.t.server.on("GET", "/api/shops/shop-1/weight-pricing/rates",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "or" }, { "name", "Or" }, { "pricePerGram", 10 },
                { "makingFeeType", "NONE" }, { "makingFeeValue", 0 }, { "roundingStep", 100 } } }));
        f.t.server.on("GET", "/api/shops/shop-1/weight-pricing/items", FakeResponse::json(QJsonArray {}));
        auto* dialog = new PoidsEtTarifDialog(f.t.container, boutiqueDeLOrganisation(), "bague", "Bague", 0);
        // The spy is attached before the dialog is shown, and the check below first looks at what
        // it has already caught. If loading ended during showDialog(), wait() alone would sit
        // until its time limit for a second signal.
        QSignalSpy loaded(dialog, &PoidsEtTarifDialog::chargementTermine);
        f.harness.navigator()->showDialog(dialog);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.type("poids-grammes", "3,5");
        f.clickAndWait("enregistrer-poids", dialog, &PoidsEtTarifDialog::actionTerminee);
        QCOMPARE(dialog->errorText(), QStringLiteral("Le prix calculé est nul : vérifiez le poids et le tarif."));
        QCOMPARE(f.t.server.count("PUT", "/api/shops/shop-1/weight-pricing/items"), 0);
    }

    // Repricing starts with a dry run. When it reports zero pieces considered there is nothing to
    // confirm, so the user gets a message instead of a question.
    void aDryRunWithNoPieceNeverAsks()
    {
        OutilsFixture f;
        f.t.server.on("GET", "/api/shops/shop-1/weight-pricing/rates",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "or" }, { "name", "Or" }, { "pricePerGram", 10 },
                { "makingFeeType", "NONE" }, { "makingFeeValue", 0 }, { "roundingStep", 100 } } }));
        f.t.server.on("POST", "/api/shops/shop-1/weight-pricing/rates/or/reprice",
            FakeResponse::json(QJsonObject { { "considered", 0 }, { "changed", 0 }, { "failed", 0 } }));
        auto screen = f.push(
            new WeightRatesScreen(f.t.container, boutiqueDeLOrganisation()), &WeightRatesScreen::chargementTermine);
        f.clickAndWait("recalculer-or", screen.data(), &WeightRatesScreen::actionTerminee);
        QVERIFY(!f.harness.find("confirmation-recalcul"));
        QVERIFY(f.harness.shows("Aucune pièce n’a encore ce tarif"));
    }

    void aCutPostsANegativeValueAndOfflineRefuses()
    {
        OutilsFixture f;
        const QString path = "/api/shops/shop-1/price-adjustments";
        f.t.server.on("POST", path,
            FakeResponse::json(
                QJsonObject { { "currency", "XAF" }, { "changes", QJsonArray {} }, { "skipped", QJsonArray {} } }));
        auto screen = f.push(
            new ChangerLesPrixScreen(f.t.container, boutiqueDeLOrganisation()), &ChangerLesPrixScreen::produitsLus);
        // The direction carries the sign: the field takes a plain 10, and choosing the cut turns
        // it into -10 in the request.
        f.harness.click("sens-1");
        f.harness.settle();
        f.type("valeur-prix", "10");
        f.clickAndWait("boutonPrix", screen.data(), &ChangerLesPrixScreen::actionTerminee);
        QCOMPARE(f.t.server.count("POST", path), 1);
        QJsonObject body = f.t.server.requestsTo("POST", path).first().json().toObject();
        // The whole body is compared, so an additional or missing field fails too. The target SALE
        // and the step of 25 are the screen's initial choices, as the test touches neither; dryRun
        // is true because the first click only asks for a preview.
        QCOMPARE(body,
            (QJsonObject { { "mode", "PERCENT" }, { "value", -10 }, { "target", "SALE" }, { "roundingStep", 25 },
                { "dryRun", true } }));
        QVERIFY(f.harness.shows("Aucun produit ne change avec cette demande."));
    }

    // Once the server has applied the prices, a failed reading of the catalogue must not look like
    // a failed change: the screen still closes with true and announces the number of modified
    // prices.
    void anApplyWhoseRefreshFailsStillClosesWithTrue()
    {
        OutilsFixture f;
        const QString path = "/api/shops/shop-1/price-adjustments";
        // The same answer serves both the preview and the application; the two requests are told
        // apart afterwards by their dryRun value.
        f.t.server.on("POST", path, [](const RecordedRequest&) {
            return FakeResponse::json(QJsonObject { { "currency", "XAF" },
                { "changes",
                    QJsonArray { QJsonObject { { "productId", "riz" }, { "name", "Riz" }, { "oldSalePrice", 1000 },
                        { "newSalePrice", 1100 } } } },
                { "skipped", QJsonArray {} } });
        });
        auto screen = f.push(
            new ChangerLesPrixScreen(f.t.container, boutiqueDeLOrganisation()), &ChangerLesPrixScreen::produitsLus);
        f.type("valeur-prix", "10");
        f.clickAndWait("boutonPrix", screen.data(), &ChangerLesPrixScreen::actionTerminee);
        QVERIFY(f.harness.shows("Riz"));
        // The failure is put in place only now, so that the screen's first reading succeeds and
        // the one after the application meets the 503. The count taken next proves that this
        // second reading was really attempted.
        f.t.server.on("GET", "/api/shops/shop-1/products",
            FakeResponse::json(QJsonObject { { "message", "Service indisponible" } }, 503));
        const int readsBefore = f.t.server.count("GET", "/api/shops/shop-1/products");
        // With a preview on screen, the same button now applies the change, and asks for
        // confirmation before it posts.
        QVERIFY(f.harness.click("boutonPrix"));
        QTRY_VERIFY(f.harness.find("confirmation-confirmer"));
        QVERIFY(f.harness.click("confirmation-confirmer"));
        QTRY_VERIFY(f.closed);
        QCOMPARE(*f.result, QVariant(true));
        QCOMPARE(f.t.server.count("POST", path), 2);
        QCOMPARE(f.t.server.requestsTo("POST", path).last().json().toObject().value("dryRun"), QJsonValue(false));
        QVERIFY(f.t.server.count("GET", "/api/shops/shop-1/products") > readsBefore);
        QVERIFY(f.harness.shows("1 prix modifié. Pensez à réimprimer les étiquettes concernées."));
    }

    // Changing prices depends on the role alone; the weight actions need both the role and the
    // shop's switch. A role that is still empty gets nothing, even with the switch on.
    void priceAndWeightActionsFollowTheRoleAndTheSwitch_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("weightSwitch");
        QTest::addColumn<bool>("prices");
        QTest::addColumn<bool>("weight");
        QTest::newRow("employee, switch on") << "EMPLOYEE" << true << false << false;
        QTest::newRow("empty role, switch on") << "" << true << false << false;
        QTest::newRow("owner, switch off") << "OWNER" << false << true << false;
        QTest::newRow("owner, switch on") << "OWNER" << true << true << true;
    }

    void priceAndWeightActionsFollowTheRoleAndTheSwitch()
    {
        QFETCH(QString, role);
        QFETCH(bool, weightSwitch);
        QFETCH(bool, prices);
        QFETCH(bool, weight);
        OutilsFixture f(true, role);
        // One product replaces the empty list, since the weight action looked for under
        // "poids-bague" belongs to a product's card.
        f.t.server.on("GET", "/api/shops/shop-1/products",
            FakeResponse::json(QJsonArray {
                QJsonObject { { "id", "bague" }, { "shopId", "shop-1" }, { "name", "Bague" }, { "salePrice", 50000 },
                    { "currency", "XAF" }, { "currentStock", 1 }, { "minStock", 0 }, { "active", true } } }));
        f.t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
        // The registration and the switch both come before the catalogue screen is created, so
        // that it finds them already settled when it builds its actions.
        enregistrerCreationEtPrix(f.t.container);
        await(f.t.container.read(prixAuPoidsReglageProvider).definir("shop-1", weightSwitch));
        auto* screen = new CatalogScreen(f.t.container, boutiqueDeLOrganisation());
        // The role and the product list arrive by separate signals in no order the test can count
        // on. push() waits for the list only, so the spy has to be listening beforehand to catch a
        // role read during that wait.
        QSignalSpy roleRead(screen, &CatalogScreen::roleLu);
        f.push(screen, &CatalogScreen::chargementTermine);
        QVERIFY(!roleRead.isEmpty() || roleRead.wait(quarnetWaitCeilingMs));
        // Without the card on screen, a missing weight button would prove nothing: it could simply
        // not be built yet.
        QTRY_VERIFY(f.harness.find("produit-bague"));
        f.harness.settle();
        // An action may be absent or merely hidden; both count as not visible. isVisibleTo() asks
        // about the state relative to the screen, whether or not the screen itself is showing.
        auto visible = [&](const QString& key) {
            QWidget* w = f.harness.find(key);
            return w && w->isVisibleTo(screen);
        };
        QCOMPARE(visible("changerLesPrix"), prices);
        QCOMPARE(visible("tarifsAuPoids"), weight);
        QCOMPARE(visible("poids-bague"), weight);
    }

    // A whole catalogue changing: the preview builds the cards in view; the products left as they are open
    // below them as lines of the same list.
    void aPreviewOfThousandsBuildsTheCardsInView()
    {
        OutilsFixture f;
        const QString path = "/api/shops/shop-1/price-adjustments";
        QJsonArray changes;
        for (int i = 0; i < 3000; ++i)
            changes.append(QJsonObject { { "productId", QStringLiteral("p%1").arg(i) },
                { "name", QStringLiteral("Produit %1").arg(i) }, { "oldSalePrice", 1000 }, { "newSalePrice", 1100 } });
        QJsonArray skipped;
        for (int i = 0; i < 2000; ++i)
            skipped.append(QJsonObject { { "productId", QStringLiteral("s%1").arg(i) },
                { "name", QStringLiteral("Sans prix d’achat %1").arg(i) }, { "reason", "NO_PURCHASE_PRICE" } });
        f.t.server.on("POST", path,
            FakeResponse::json(QJsonObject { { "currency", "XAF" }, { "changes", changes }, { "skipped", skipped } }));
        auto screen = f.push(
            new ChangerLesPrixScreen(f.t.container, boutiqueDeLOrganisation()), &ChangerLesPrixScreen::produitsLus);
        f.type("valeur-prix", "10");
        f.clickAndWait("boutonPrix", screen.data(), &ChangerLesPrixScreen::actionTerminee);
        f.harness.settle();
        auto* list = f.harness.find<ListeEnColonnes>("liste-apercu");
        QVERIFY(list);
        // 3000 changed products plus one line for the skipped ones. Opening that line adds the
        // 2000 skipped products to the same list, hence 5001 further down.
        QCOMPARE(list->itemCount(), 3001);
        QVERIFY2(list->builtItemCount() < 60, qPrintable(QString::number(list->builtItemCount())));
        QVERIFY(f.harness.shows("Produit 0"));

        // Only the items near the view exist as widgets, so the last line must be scrolled to
        // before it can be found and clicked.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        f.harness.settle();
        QVERIFY(f.harness.click("voir-pourquoi"));
        f.harness.settle();
        QCOMPARE(list->itemCount(), 5001);
        // The maximum is read again because the list has grown since the last scroll.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        f.harness.settle();
        QVERIFY(f.harness.shows("Sans prix d’achat 1999"));
        QVERIFY2(list->builtItemCount() < 120, qPrintable(QString::number(list->builtItemCount())));
    }

    // Hand-picked products among thousands: the lines in view are built, a tick outlives its line scrolled
    // away, and « Tout cocher » ticks every product the search keeps, built or not.
    void theChoiceAmongThousandsKeepsItsTicks()
    {
        // The picker receives its products directly, so the bare harness is enough: no signed-in
        // user, server or database is involved.
        ScreenHarness harness;
        QList<Product> products;
        for (int i = 0; i < 5000; ++i) {
            Product p;
            p.id = QStringLiteral("p%1").arg(i);
            p.name = QStringLiteral("Produit %1").arg(i);
            p.salePrice = 1000;
            products.append(p);
        }
        harness.show(new ChoixDeProduits(products, QStringLiteral("XAF"), {}));
        auto* list = harness.find<ListeEnColonnes>("choix-liste");
        QVERIFY(list);
        QVERIFY2(list->builtItemCount() < 60, qPrintable(QString::number(list->builtItemCount())));
        harness.find<QCheckBox>("choix-p1")->click();
        QVERIFY(harness.shows("1 choisi"));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        harness.settle();
        // Proves that the first line's widget is really gone. Otherwise the tick found after
        // scrolling back could be that of the same check box, not one restored from the kept
        // choice.
        QVERIFY(harness.find("choix-p4999") && !harness.find("choix-p1"));
        list->verticalScrollBar()->setValue(0);
        harness.settle();
        QVERIFY(harness.find<QCheckBox>("choix-p1")->isChecked());

        // The search keeps 49, 490 to 499 and 4900 to 4999, which is 1 + 10 + 100 = 111 products.
        // Product 1 is not among them but was ticked earlier and stays chosen, which makes 112.
        harness.find<TextFormField>("recherche-choix")->edit()->setText(QStringLiteral("Produit 49"));
        harness.settle();
        QVERIFY(harness.click("tout-cocher"));
        harness.settle();
        QVERIFY2(harness.shows("112 choisis"), qPrintable(harness.visibleTexts().join(" | ")));
    }

    // The preview is computed by the server, so offline the screen can only explain why there is
    // none. It still emits actionTerminee for that refusal, which is what ends the wait here.
    void offlinePreviewShowsTheRefusal()
    {
        OutilsFixture f(false);
        auto screen = f.push(
            new ChangerLesPrixScreen(f.t.container, boutiqueDeLOrganisation()), &ChangerLesPrixScreen::produitsLus);
        f.type("valeur-prix", "10");
        f.clickAndWait("boutonPrix", screen.data(), &ChangerLesPrixScreen::actionTerminee);
        QCOMPARE(screen->errorText(), QStringLiteral("Hors ligne : impossible de voir l’aperçu des nouveaux prix."));
    }
};

// Both classes are declared in a .cpp with Q_OBJECT, so the .moc included at the end has to stay:
// it brings in their meta-object code, without which the slots could not be found or linked.
QUARNET_TEST(TestProductCreationForm)
QUARNET_TEST(TestWeightAndPriceTools)

} // namespace tst_price_tools

#include "tst_price_tools.moc"
