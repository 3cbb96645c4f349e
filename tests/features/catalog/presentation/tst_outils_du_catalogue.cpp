/*
 * Covers the ways of adding many products at once: importing a pasted list or a file, saving the
 * template to fill in, and creating suggested products. An import goes from text or file to a
 * table of checked lines, then to rows in the local database, and several tests enter at the table
 * by parsing text themselves. The import screen signals the end of a run whether it succeeded or
 * was refused; only after a success does it close, handing back a map of counts. The device is
 * kept offline, so tests can read what was created directly from the products table.
 */
#include "boutique_de_test.h"
#include "core/local_db/database_helper.h"
#include "fake_file_dialogs.h"
#include "features/catalog/domain/modele_import.h"
#include "features/catalog/presentation/importer_produits_screen.h"
#include "features/catalog/presentation/outils_du_catalogue.h"
#include "features/catalog/presentation/produits_suggeres_screen.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "textes_coupes.h"
#include "valeurs_de.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace tst_outils_du_catalogue {

namespace {

Shop boutique()
{
    Shop shop = boutiqueNommee(u"s1"_qs, u"Boutique Akwa"_qs);
    // The suggestions test relies on this sector: it is the one in the address its fake server
    // answers.
    shop.businessSector = u"ALIMENTATION"_qs;
    return shop;
}

struct Fixture : SignedInScreenFixture
{
    Fixture() : SignedInScreenFixture(true, QStringLiteral("OWNER"), QSize(1280, 900))
    {
        t.connectivity.setOnline(false); // creations are recorded on the device
        harness.show(new QLabel(u"Catalogue"_qs));
    }
    // Runs before the base class is destroyed, so pending work finishes while the window, the
    // container and the database still exist.
    ~Fixture() { harness.settle(); }

    // Sends real key events, adding to what the field already holds. A missing field fails the
    // test but returns from this helper only.
    void type(const QString& field, const QString& text)
    {
        auto* edit = harness.find<QLineEdit>(field);
        QVERIFY2(edit, qPrintable(field));
        QTest::keyClicks(edit, text);
        harness.settle();
    }
    QString text(const QString& name) const { return harness.textOf(name); }
    // Sorted by SQLite, so the expected lists must be in alphabetical order, not in order of
    // creation.
    QStringList productNames()
    {
        LocalDatabase* local = await(database.helper().database());
        return valeursDe(await(local->rawQuery(u"SELECT name FROM products ORDER BY name"_qs)),
            [](const SqlRow& row) { return row.value("name").toString(); });
    }
};

} // namespace

class TestOutilsDuCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void pastedListIsCheckedThenImported()
    {
        Fixture f;
        // "Sel" is known only through the names given here and is not in the database. That is why
        // the table holds "Savon" alone at the end.
        auto* screen = new ImporterProduitsScreen(
            f.t.container, boutique(), { false, NomsDuCatalogue { { u"Sel"_qs }, {} }, {}, std::nullopt });
        f.pushKeepingResult(screen);
        QVERIFY(!f.harness.find<QPushButton>(u"lireImport"_qs)->isEnabled());
        QVERIFY(f.harness.click(u"poserTitres"_qs));
        QCOMPARE(f.harness.find<QPlainTextEdit>(u"texteImport"_qs)->toPlainText(),
            u"Nom du produit\tPrix de vente\tStock\tRayon\tUnité\n"_qs);
        // One line for each outcome: Savon has a price and a stock, Sel is already in the
        // catalogue, and in the last line "25 kg" is not taken for a price. So 1 line can be
        // imported and 2 are shown in red.
        f.harness.find<QPlainTextEdit>(u"texteImport"_qs)->setPlainText(u"Savon 500 F 20\nSel 100 3\nRiz 25 kg"_qs);
        f.harness.settle();
        QVERIFY(f.harness.click(u"lireImport"_qs));
        QVERIFY(f.harness.shows(u"Aucun titre reconnu : les colonnes sont devinées"_qs));
        QVERIFY(f.harness.shows(u"Déjà dans votre catalogue."_qs));
        QVERIFY(f.harness.shows(u"Prix de vente manquant."_qs));
        QVERIFY(f.harness.shows(u"2 lignes en rouge ne seront pas importées."_qs));
        QCOMPARE(f.text(u"importerProduits"_qs), u"Importer 1 produit"_qs);

        // The signal marks the end of the run; the screen then closes, and its result counts 1
        // product imported and 2 ignored.
        QVERIFY(f.harness.clickAndWait(u"importerProduits"_qs, screen, &ImporterProduitsScreen::importTermine));
        f.harness.settle();
        QVERIFY(f.closed);
        const QVariantMap result = f.result->toMap();
        QCOMPARE(result.value("importes").toInt(), 1);
        QCOMPARE(result.value("ignores").toInt(), 2);
        QCOMPARE(f.productNames(), QStringList { u"Savon"_qs });
    }

    // The template checklist: the name and the price always ticked, the others as chosen; the weight columns
    // only where weight pricing is offered.
    void templateChecklistChoosesTheTitles()
    {
        Fixture f;
        auto* screen
            = new ImporterProduitsScreen(f.t.container, boutique(), { false, NomsDuCatalogue {}, {}, std::nullopt });
        f.pushKeepingResult(screen);
        auto* name = f.harness.find<QCheckBox>(u"colonne-modele-name"_qs);
        QVERIFY(name && name->isChecked() && !name->isEnabled());
        QCOMPARE(name->text(), u"Nom du produit *"_qs);
        QVERIFY(!f.harness.find<QCheckBox>(u"colonne-modele-weight"_qs)->isVisible());
        QVERIFY(f.harness.find<QCheckBox>(u"colonne-modele-barcode"_qs)->isVisible());
        // Stock leaves the titles and the barcode joins them. The titles keep the template's own
        // order, whatever the order of ticking.
        f.harness.find<QCheckBox>(u"colonne-modele-stock"_qs)->setChecked(false);
        f.harness.find<QCheckBox>(u"colonne-modele-barcode"_qs)->setChecked(true);
        QVERIFY(f.harness.click(u"poserTitres"_qs));
        QCOMPARE(f.harness.find<QPlainTextEdit>(u"texteImport"_qs)->toPlainText(),
            u"Nom du produit\tPrix de vente\tRayon\tUnité\tCode-barres\n"_qs);

        QList<std::pair<ImportColumn, bool>> changes;
        // The checklist by itself, without a screen. changes is declared first because the
        // callback holds a reference to it and it must outlive the widget. A single entry at the
        // end also shows that the initial tick is not reported as a change.
        ChoixDesColonnes choix({ ImportColumn::unit }, colonnesDuModele(), [&changes](ImportColumn column, bool on) {
            changes.append({ column, on });
        });
        auto* unit = choix.findChild<QCheckBox*>(u"colonne-modele-unit"_qs);
        QVERIFY(unit->isChecked());
        unit->setChecked(false);
        QCOMPARE(changes, (QList<std::pair<ImportColumn, bool>> { { ImportColumn::unit, false } }));
    }

    void importRefusedWhileTheCatalogueNamesAreUnknown()
    {
        Fixture f;
        LocalDatabase* local = await(f.database.helper().database());
        // The device cannot read its catalogue.
        await(local->execute(u"ALTER TABLE products RENAME TO products_hors_service"_qs));
        // No value for the names means they are unknown and the screen has to read them itself. An
        // empty NomsDuCatalogue would mean a catalogue known to be empty.
        auto* screen = new ImporterProduitsScreen(f.t.container, boutique(), { false, std::nullopt, {}, std::nullopt });
        f.pushKeepingResult(screen);
        // Shows the checked lines directly, skipping the paste step.
        screen->montrer(parseImportText(u"Nom;Prix\nRiz;200"_qs));
        // The opening's reading of the names has failed before the press.
        QVERIFY(waitUntilQuiet());
        // The signal comes for a refusal too, so the message and the screen still being open are
        // what tell it from a success.
        QVERIFY(f.harness.clickAndWait(u"importerProduits"_qs, screen, &ImporterProduitsScreen::importTermine));
        f.harness.settle();
        QVERIFY(f.harness.shows(u"Impossible de lire les produits déjà dans votre catalogue : rien n’a été créé, pour "
                                "ne pas les créer en double. Réessayez."_qs));
        QVERIFY(!f.closed);

        // A press reads the names again: once they can be read, it imports.
        await(local->execute(u"ALTER TABLE products_hors_service RENAME TO products"_qs));
        // The lines are still on the screen after the refusal, so the same button works without
        // pasting again.
        QVERIFY(f.harness.clickAndWait(u"importerProduits"_qs, screen, &ImporterProduitsScreen::importTermine));
        f.harness.settle();
        QVERIFY(f.closed);
        QCOMPARE(f.productNames(), QStringList { u"Riz"_qs });
    }

    void importOpenedByItsRouteKnowsTheNamesItIsGiven()
    {
        Fixture f;
        enregistrerLesOutilsDuCatalogue(f.t.container);
        // "Sel" is not in the database either, so the screen can only know it from the names
        // passed in this map.
        const QVariantMap argument { { u"shop"_qs, QVariant::fromValue(boutique()) },
            { u"activeNames"_qs, QStringList { u"Sel"_qs } }, { u"inactiveNames"_qs, QStringList {} } };
        // The registry builds the screen from its route name and a map, as opening it from
        // elsewhere would. The cast gives null if the route leads to another type, which the next
        // check catches.
        auto* screen = qobject_cast<ImporterProduitsScreen*>(
            f.t.container.read(registreDuMenuProvider).ecranLie(u"import-produits"_qs)(f.t.container, argument));
        QVERIFY(screen);
        f.pushKeepingResult(screen);
        screen->montrer(parseImportText(u"Nom;Prix\nSel;100\nRiz;200"_qs));
        f.harness.settle();
        QVERIFY(f.harness.shows(u"Déjà dans votre catalogue."_qs));
        QCOMPARE(f.text(u"importerProduits"_qs), u"Importer 1 produit"_qs);
    }

    void workbookChosenAndTemplateSaved()
    {
        Fixture f;
        FakeFileDialogs dialogs;
        const QString saved = f.database.folder() + u"/modele.xlsx"_qs;
        dialogs.answerSaveWith(saved);
        // The chooser below captures this variable by reference, so assigning to it later changes
        // the file that the next click receives.
        QByteArray chosen = construireModeleXlsx(false, colonnesChoisies({}));
        const ChoixDeFichier chooser = [&chosen]() -> QCoro::Task<std::optional<FichierChoisi>> {
            co_return FichierChoisi { u"liste.xlsx"_qs, chosen };
        };
        auto* screen = new ImporterProduitsScreen(
            f.t.container, boutique(), { false, NomsDuCatalogue {}, chooser, std::nullopt });
        f.pushKeepingResult(screen);

        // A workbook with its titles only stays on the paste step, with its reason.
        QVERIFY(f.harness.clickAndWait(u"choisirFichier"_qs, screen, &ImporterProduitsScreen::fichierLu));
        f.harness.settle();
        QVERIFY(f.harness.find<QLabel>(u"erreurFichier"_qs)
                    ->text()
                    .startsWith(u"Ce fichier ne contient que les titres"_qs));

        // An .xlsx file is a zip archive. These bytes start with the zip signature but hold no
        // archive, so the failure comes from opening the workbook, not from its first bytes.
        chosen = "PK\x03\x04 not really a workbook";
        QVERIFY(f.harness.clickAndWait(u"choisirFichier"_qs, screen, &ImporterProduitsScreen::fichierLu));
        f.harness.settle();
        QCOMPARE(f.harness.find<QLabel>(u"erreurFichier"_qs)->text(),
            u"Ce fichier n’est pas un classeur Excel lisible. Choisissez un fichier .xlsx ou .csv."_qs);

        QVERIFY(f.harness.clickAndWait(u"telechargerModele"_qs, screen, &ImporterProduitsScreen::modeleEnregistre));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved template is read back with the import's own file reader, which shows that it
        // recognises the titles the application writes. These five columns are the ones ticked by
        // default.
        const ImportTable table = lireFichierDeProduits(saved, file.readAll());
        QCOMPARE(table.columns,
            (QList<ImportColumn> { ImportColumn::name, ImportColumn::salePrice, ImportColumn::stock,
                ImportColumn::category, ImportColumn::unit }));
    }

    // A column read otherwise: the lines are read again, and the cards and the count follow.
    void aColumnMappedReadsTheLinesAgain()
    {
        Fixture f;
        auto* screen
            = new ImporterProduitsScreen(f.t.container, boutique(), { false, NomsDuCatalogue {}, {}, std::nullopt });
        f.pushKeepingResult(screen);
        screen->montrer(parseImportText(u"Nom du produit;Prix de vente;Stock\nRiz;200;4\nSel;100;2"_qs));
        f.harness.settle();
        QCOMPARE(f.text(u"importerProduits"_qs), u"Importer 2 produits"_qs);
        // Columns are numbered from 0, so this is the selector of the price column.
        auto* price = f.harness.find<QComboBox>(u"colonne1"_qs);
        QVERIFY(price);
        QSignalSpy shown(screen, &ImporterProduitsScreen::lignesMontrees);
        const int ignore = price->findData(int(ImportColumn::ignore));
        price->setCurrentIndex(ignore);
        // setCurrentIndex() alone does not emit activated(), so the user's choice has to be
        // signalled by hand.
        emit price->activated(ignore);
        // wait() only counts signals emitted after it starts. The lines must therefore be read
        // again from the event loop; if that happened inside activated(), this would time out.
        QVERIFY(shown.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows(u"Aucune colonne de prix de vente : choisissez-la plus haut"_qs));
        // Without a price column neither line can be imported, so the count drops from 2 to
        // nothing.
        QCOMPARE(f.text(u"importerProduits"_qs), u"Rien à importer"_qs);
        // The same selector, still there, says what the column now is.
        QCOMPARE(f.harness.find<QComboBox>(u"colonne1"_qs), price);
        QCOMPARE(price->currentData().toInt(), int(ImportColumn::ignore));
    }

    // Every title a column may take reads whole in its selector, with the cell above it.
    void theColumnTitlesReadWhole()
    {
        Fixture f;
        auto* screen
            = new ImporterProduitsScreen(f.t.container, boutique(), { false, NomsDuCatalogue {}, {}, std::nullopt });
        f.pushKeepingResult(screen);
        // A deliberately long product name, so that the cell above the selector is tested along
        // with the titles.
        screen->montrer(parseImportText(
            u"Nom du produit;Prix de vente;Stock\nSavon de Marseille extra pur à l’huile d’olive, le pain de 500 g;500;40"_qs));
        f.harness.settle();
        auto* first = f.harness.find<QComboBox>(u"colonne0"_qs);
        QVERIFY(first);
        QCOMPARE(first->currentData().toInt(), int(ImportColumn::name));
        QCOMPARE(textesCoupes(f.harness.window()), QStringList {});
        for (int i = 0; i < first->count(); ++i) {
            // activated() is not emitted here, so each title is displayed in turn without the
            // column being mapped again.
            first->setCurrentIndex(i);
            f.harness.settle();
            QCOMPARE(textesCoupes(f.harness.window()), QStringList {});
        }
    }

    // The lines stay where the user scrolled to when a column is mapped, and while an import runs.
    void theLinesStayWhereTheyStandWhenAColumnIsMappedAndWhileAnImportRuns()
    {
        Fixture f;
        auto* screen = new ImporterProduitsScreen(
            f.t.container, boutique(), { false, NomsDuCatalogue { {}, {} }, {}, std::nullopt });
        f.pushKeepingResult(screen);
        QString text = u"Nom du produit;Prix de vente;Stock;Colonne maison"_qs;
        for (int i = 1; i <= 300; ++i)
            text += u"\nProduit %1;%2;%3;%4"_qs.arg(i).arg(100 + i).arg(i % 9).arg(50 + i);
        screen->montrer(parseImportText(text));
        f.harness.settle();
        QPointer<ListeEnColonnes> list = f.harness.find<ListeEnColonnes>(u"lignesImport"_qs);
        QVERIFY(list);
        // A third of the way down, so a jump to either end would show. The check on the place's
        // item makes sure that the list really scrolled.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 3);
        f.harness.settle();
        const ListeEnColonnes::Place place = list->place();
        QVERIFY(place.item > 50);

        QSignalSpy shown(screen, &ImporterProduitsScreen::lignesMontrees);
        // The fourth column, mapped to the purchase price as a user would do it.
        auto* note = f.harness.find<QComboBox>(u"colonne3"_qs);
        const int purchase = note->findData(int(ImportColumn::purchasePrice));
        note->setCurrentIndex(purchase);
        emit note->activated(purchase);
        QVERIFY(shown.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(list->place(), place);

        // Watched at every turn of the event loop until the screen closes itself.
        QList<ListeEnColonnes::Place> seen;
        QTimer watch;
        // A zero timer fires each time the event loop has handled its pending events. list is
        // tested first because the screen closes at the end of the import: once the list is
        // deleted its QPointer is null, and screen is not touched.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (list && screen->run()->enCours())
                seen.append(list->place());
        });
        watch.start(0);
        QVERIFY(f.harness.clickAndWait(u"importerProduits"_qs, screen, &ImporterProduitsScreen::importTermine));
        watch.stop();
        // Without this check the next one would pass on an empty list, as 0 equals 0.
        QVERIFY(!seen.isEmpty());
        // Each place recorded during the run must equal the one noted before the column was
        // mapped.
        QCOMPARE(seen.count(place), seen.size());
        QCOMPARE(f.result->toMap().value("importes").toInt(), 300);
    }

    // The system's own chooser, answered by typing the file's name and Return, as a user does.
    void listChosenInTheRealDialogIsRead()
    {
        Fixture f;
        const QString path = f.database.folder() + u"/liste.csv"_qs;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Nom du produit;Prix de vente\nSavon;500\nRiz;1200\n");
        // Closing writes the buffered text to disk before the dialog opens the file.
        file.close();
        auto* screen
            = new ImporterProduitsScreen(f.t.container, boutique(), { false, NomsDuCatalogue {}, {}, std::nullopt });
        f.pushKeepingResult(screen);
        // Created before the click, so that no emission is missed.
        QSignalSpy read(screen, &ImporterProduitsScreen::fichierLu);
        QVERIFY(f.harness.click(u"choisirFichier"_qs));
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = screen->findChild<QFileDialog*>()) && chooser->isVisible());
        chooser->setDirectory(f.database.folder());
        auto* name = chooser->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        QVERIFY(name);
        // A bare file name is enough, because the dialog has just been moved to the folder that
        // holds it.
        name->setText(u"liste.csv"_qs);
        // The key comes from the running event loop, as the user's does: what the dialog's closing posts is
        // then handled within the same loop.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        QVERIFY(read.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.text(u"importerProduits"_qs), u"Importer 2 produits"_qs);
        QVERIFY(f.harness.shows(u"Savon"_qs));
        // The dialog may be deleted a little after it closes, so its disappearance is polled for.
        QTRY_VERIFY(!screen->findChild<QFileDialog*>());
    }

    void suggestionsStopAtTheFirstFailure()
    {
        Fixture f;
        QJsonArray proposals;
        for (const char* name : { "Riz", "Sucre", "Huile", "Lait", "Sel" })
            proposals.append(QJsonObject { { "name", name }, { "category", "Alimentation" }, { "unitCode", "PIECE" } });
        f.t.server.on(
            "GET", "/api/organizations/business-sectors/ALIMENTATION/products", FakeResponse::json(proposals));
        // The device refuses to store the third product.
        LocalDatabase* local = await(f.database.helper().database());
        // RAISE(ABORT) makes the INSERT of "Huile" fail and undoes that statement only, so the
        // products stored before it remain.
        await(local->execute(u"CREATE TRIGGER refus BEFORE INSERT ON products WHEN NEW.name = 'Huile' "
                             "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"_qs));
        auto* screen = new ProduitsSuggeresScreen(f.t.container, boutique(), NomsDuCatalogue {});
        f.pushKeepingResult(screen, &ProduitsSuggeresScreen::charge);
        for (const char* name : { "Riz", "Sucre", "Huile", "Lait", "Sel" }) {
            f.harness.find<QCheckBox>(u"coche-"_qs + QString::fromLatin1(name))->setChecked(true);
            f.harness.settle();
        }
        // _blocage() gives the reason why creation is not possible yet, and no value once there is
        // none: here five products are ticked and none has a price.
        QCOMPARE(*screen->_blocage(), u"Il manque le prix de 5 produits cochés."_qs);
        for (const char* name : { "Riz", "Sucre", "Huile", "Lait", "Sel" })
            f.type(u"prix-"_qs + QString::fromLatin1(name), u"500"_qs);
        QVERIFY(!screen->_blocage());
        QCOMPARE(f.text(u"creerSuggestions"_qs), u"Créer 5 produits"_qs);

        QVERIFY(f.harness.clickAndWait(u"creerSuggestions"_qs, screen, &ProduitsSuggeresScreen::creationTerminee));
        f.harness.settle();
        QVERIFY(f.harness.shows(u"2 produits créés, puis une erreur est survenue. Les suivants restent à créer."_qs));
        // 5 ticked less 2 created leaves 3. "Huile", which failed, stays to be created along with
        // "Lait" and "Sel", which were never tried.
        QCOMPARE(f.text(u"creerSuggestions"_qs), u"Créer 3 produits"_qs);
        QCOMPARE(f.productNames(), (QStringList { u"Riz"_qs, u"Sucre"_qs }));
        // A created product can no longer be ticked or unticked, so another press does not create
        // it twice.
        QVERIFY(!f.harness.find<QCheckBox>(u"coche-Riz"_qs)->isEnabled());
        QVERIFY(!f.closed);
    }
};

QUARNET_TEST(TestOutilsDuCatalogue)

} // namespace tst_outils_du_catalogue

#include "tst_outils_du_catalogue.moc"
