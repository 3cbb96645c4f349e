/*
 * Checks the rules shared by the ways of counting a shop's stock: the line shown under a product,
 * the grouping into rayons, the telling of codes from quantities, and the summary of gaps. The
 * second half drives a count by scanning, where each code read goes through one method that
 * updates the counts and answers with a sentence for the user. The tests read that sentence
 * together with the list of scanned products, most recent first. Rayon totals, products left and
 * the zero switch are all derived from those same counts.
 */
#include "features/catalog/domain/rayons.h"
#include "features/inventory/domain/comptage_par_scan.h"
#include "features/inventory/domain/inventaire_guide.h"
#include "produit_de_test.h"
#include "test_registry.h"

#include <QTest>

namespace tst_inventaire_guide {

namespace {

// The system quantity comes before the counted one. Both are doubles, so swapping them would
// compile and turn every gap's sign around.
CountProgressEntry entree(const QString& id, double system, double counted)
{
    CountProgressEntry e;
    e.productId = id;
    e.systemQuantity = system;
    e.countedQuantity = counted;
    return e;
}

// A rayon "Boissons" of 10 products coded 2000000000001.., the last one with no stock.
QList<Product> rayonDeDix()
{
    QList<Product> out;
    // The number is padded to two digits, so b1 gets 2000000000001 and b10 gets 2000000000010,
    // both 13 digits long.
    for (int i = 1; i <= 10; ++i)
        out.append(produitDeRayon(QStringLiteral("b%1").arg(i), QStringLiteral("Boissons"), i == 10 ? 0 : 5,
            QStringLiteral("20000000000%1").arg(i, 2, 10, QLatin1Char('0'))));
    return out;
}

} // namespace

class TestInventaireGuide : public QObject
{
    Q_OBJECT
private slots:
    // The line under each product says how it is counted; a carton sold by the piece shows its stock in
    // whole cartons too, as the product's stock screen does.
    void theProductLineSaysHowItIsCounted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("equivalence");
        QTest::newRow("plain") << "plain"
                               << "Stock système : 27"
                               << "";
        // With 12 pieces to a carton, 27 pieces make 2 cartons (24) and 3 pieces over.
        QTest::newRow("carton by the piece") << "carton"
                                             << "Stock système : 27 pièce (= 2 carton + 3 pièce)"
                                             << "2 carton + 3 pièce";
        QTest::newRow("variants") << "variants"
                                  << "Décliné — touchez pour voir les déclinaisons"
                                  << "";
        QTest::newRow("serial") << "serial"
                                << "Stock système : 27 — suivi par IMEI : on le compte en scannant les appareils"
                                << "";
    }
    void theProductLineSaysHowItIsCounted()
    {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QFETCH(QString, equivalence);
        // All rows start from the same stock of 27. A kind named in no branch, such as "plain",
        // leaves the product as it is.
        Product p = produitDeRayon(QStringLiteral("p1"), QStringLiteral("Boissons"), 27);
        if (kind == "carton") {
            p.unitOfMeasure = QStringLiteral("CARTON");
            p.packagingSize = 12;
        } else if (kind == "variants") {
            p.variantAxis1Label = QStringLiteral("Taille");
        } else if (kind == "serial") {
            p.tracksSerialNumbers = true;
        }
        QCOMPARE(ligneDuProduitAInventorier(p), line);
        // No equivalence is an empty optional, turned into an empty text to fit the column.
        QCOMPARE(equivalenceEnConditionnements(p).value_or(QString()), equivalence);
    }
    void rayonsAreSortedByCharacterCodesWithoutCategoryLast()
    {
        // A service and an inactive product are given categories of their own, so that "Zinc" or
        // "Aaa" would show up in the list if either were let through.
        Product service = produitDeRayon("s", "Zinc", 0);
        service.isService = true;
        Product inactive = produitDeRayon("i", "Aaa", 3);
        inactive.active = false;
        const QList<Product> products { produitDeRayon("1", "  Épicerie ", 1), produitDeRayon("2", "Boissons", 1),
            produitDeRayon("3", "   ", 1), produitDeRayon("4", "boissons", 1), produitDeRayon("5", QString(), 1),
            service, inactive };
        // By character code "B" comes before "b", and "É" after both, so the two spellings of
        // Boissons stay separate rayons. The spaces around "  Épicerie " are trimmed.
        QCOMPARE(rayonsAInventorier(products), (QStringList { "Boissons", "boissons", "Épicerie", kSansCategorie }));
        // The blank category and the null one both fall under kSansCategorie, which makes two
        // products.
        QCOMPARE(produitsDuRayonDInventaire(products, kSansCategorie).size(), 2);
    }

    // Length decides for digits: eight or more make a code, known or not, and fewer make a
    // quantity even when a product carries that very number, as with "123". Other texts are codes
    // only if the index knows them, as "SKU-9" is and "abc" is not.
    void aTypedTextIsACodeOrAQuantity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("code");
        QTest::newRow("decimal comma") << "12,5" << false;
        QTest::newRow("three decimals") << "1.125" << false;
        QTest::newRow("known three digits") << "123" << false;
        QTest::newRow("seven digits") << "1234567" << false;
        QTest::newRow("eight digits") << "12345678" << true;
        QTest::newRow("known soft code") << "SKU-9" << true;
        QTest::newRow("unknown letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void aTypedTextIsACodeOrAQuantity()
    {
        QFETCH(QString, text);
        QFETCH(bool, code);
        const IndexDesCodes index({ produitDeRayon("a", "R", 1, "123"), produitDeRayon("b", "R", 1, "SKU-9") }, {});
        QCOMPARE(ressembleAUnCodeBarres(text, index), code);
    }

    void theSummaryValuesTheGapsAtPurchasePrice()
    {
        Product a = produitDeRayon("a", "R", 10);
        a.purchasePrice = 500;
        Product b = produitDeRayon("b", "R", 10);
        b.purchasePrice = 1000;
        Product c = produitDeRayon("c", "R", 10);
        const QList<Product> products { a, b, c };
        // Gaps are signed: a has 2 too many at 500, so +1000, and b has 1 missing at 1000, so
        // -1000, which gives a total of 0. The entry d matches no product and has no gap: it
        // counts among the three counted and changes nothing else.
        QList<CountProgressEntry> entries { entree("a", 10, 12), entree("b", 10, 9), entree("d", 4, 4) };
        BilanDeRayon bilan = bilanDeRayon(entries, products);
        QCOMPARE(bilan.ecarts, 2);
        QCOMPARE(lignesDuBilan(bilan, "XAF"),
            (QStringList { "3 produit(s) compté(s).", "2 écart(s) constaté(s).",
                "Valeur totale des écarts (au prix d'achat) : 0 FCFA" }));
        // Product c has a gap of 1 but no purchase price. It cannot be valued, so the total stays
        // at 0 and the line says that one product was left out.
        entries.append(entree("c", 10, 11));
        bilan = bilanDeRayon(entries, products);
        QCOMPARE(lignesDuBilan(bilan, "XAF").last(),
            QString("Valeur totale des écarts (au prix d'achat) : 0 FCFA (hors 1 produit(s) sans prix d'achat "
                    "renseigné)"));
        // Without a gap there is nothing to value, and the third line is dropped.
        QCOMPARE(lignesDuBilan(bilanDeRayon({ entree("a", 3, 3) }, products), "XAF").size(), 2);
    }

    void scansCountOneEachMostRecentFirst()
    {
        ComptageParScan comptage("shop-1", rayonDeDix(), {});
        QCOMPARE(comptage.traiterCode("2000000000001"), QString("Produit b1 : 1 compté(s)."));
        comptage.traiterCode("2000000000002");
        comptage.traiterCode("2000000000001");
        QCOMPARE(comptage.traiterCode("2000000000001"), QString("Produit b1 : 3 compté(s)."));
        // b1 was scanned first, then b2, then b1 again: the new scan brings b1 back to the front
        // instead of adding a second line for it.
        QCOMPARE(comptage.scannes(), (QStringList { "b1", "b2" }));
        // changer() takes a difference and not a new total: b2 goes from 1 to 0, and a product
        // brought down to nothing leaves the list.
        comptage.changer("b2", -1);
        QCOMPARE(comptage.scannes(), QStringList { "b1" });
        QCOMPARE(
            comptage.traiterCode("999"), QString("Code 999 inconnu : aucun produit de votre catalogue ne le porte."));
    }

    // The scanned codes are those of active products only, whether the catalogue holds inactive ones or not.
    void anInactiveProductsCodeIsUnknown()
    {
        QList<Product> products = rayonDeDix();
        // Index 1 is b2, the owner of code 2000000000002; b3 stays active to show that the rest of
        // the catalogue can still be scanned.
        products[1].active = false;
        ComptageParScan comptage("shop-1", products, {});
        QCOMPARE(comptage.traiterCode("2000000000002"),
            QString("Code 2000000000002 inconnu : aucun produit de votre catalogue ne le porte."));
        QCOMPARE(comptage.traiterCode("2000000000003"), QString("Produit b3 : 1 compté(s)."));
    }

    void productsThatCannotBeScannedOneByOneAreSentBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("service") << 0 << "« Produit x » est un service : il n’a pas de stock à compter.";
        QTest::newRow("serial") << 1
                                << "« Produit x » se compte appareil par appareil (numéros de série) : utilisez "
                                   "l’inventaire guidé.";
        QTest::newRow("composed")
            << 2
            << "« Produit x » est décliné ou composé : scannez les étiquettes de ses déclinaisons "
               "ou comptez-le depuis l’inventaire guidé.";
        QTest::newRow("shared") << 3 << "Ce code désigne plusieurs produits : comptez-les depuis l’inventaire guidé.";
    }
    // Kinds 0 to 2 each set one trait on x. Kind 3 sets none and adds a second product with the
    // same code, so the scan cannot tell which one is meant.
    void productsThatCannotBeScannedOneByOneAreSentBack()
    {
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        Product x = produitDeRayon("x", "R", 3, "CODE-X");
        x.isService = kind == 0;
        x.tracksSerialNumbers = kind == 1;
        x.composed = kind == 2;
        QList<Product> products { x };
        if (kind == 3)
            products.append(produitDeRayon("y", "R", 3, "CODE-X"));
        ComptageParScan comptage("shop-1", products, {});
        QCOMPARE(comptage.traiterCode("CODE-X"), sentence);
        // A refused scan must leave no count behind, or the product would be adjusted in spite of
        // the sentence.
        QVERIFY(comptage.scannes().isEmpty());
    }

    void shelfSignsOpenTheirRayon()
    {
        QList<Product> products = rayonDeDix();
        Product service = produitDeRayon("s", "Services", 0);
        service.isService = true;
        products.append(service);
        ComptageParScan comptage("shop-1", products, {});
        // The sign carries its shop as well as its rayon. "Boissons" exists here too, so only the
        // shop can be the reason for the refusal.
        QCOMPARE(comptage.traiterCode(encoderCodeDeRayon("shop-2", "Boissons")),
            QString("Ce panneau vient d’une autre boutique : il ne sert pas à compter ici."));
        // The one product of "Services" is a service, which has no stock to count, so the rayon is
        // treated as empty.
        QCOMPARE(comptage.traiterCode(encoderCodeDeRayon("shop-1", "Services")),
            QString("Le rayon « Services » n’a aucun produit à compter ici."));
        QVERIFY(comptage.rayonsOuverts().isEmpty());
        comptage.traiterCode("2000000000001");
        // b1 was scanned before the sign was read and still counts for the rayon: 10 products less
        // 1 leaves 9.
        QCOMPARE(comptage.traiterCode(encoderCodeDeRayon("shop-1", "Boissons")),
            QString("Rayon « Boissons » : 10 produits à compter, 9 restants. Scannez-les un par un."));
        QCOMPARE(comptage.rayonsOuverts(), QStringList { "Boissons" });
        QCOMPARE(progressionDuRayon(1, 10), QString("1 / 10 comptés"));
        QCOMPARE(progressionDuRayon(10, 10), QString("Rayon terminé : tout est compté (10 / 10)"));
    }

    void theZeroSwitchOffersTheUnscannedProductsWithStock()
    {
        ComptageParScan comptage("shop-1", rayonDeDix(), {}, QStringLiteral("Boissons"));
        // Naming a rayon at construction opens it at once, so a sentence is waiting before any
        // code is read.
        QCOMPARE(comptage.retour(),
            std::optional<QString>("Rayon « Boissons » : 10 produits à compter. Scannez-les un par un."));
        for (int i = 1; i <= 7; ++i)
            comptage.traiterCode(QStringLiteral("20000000000%1").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(comptage.restantsDuRayon("Boissons").size(), 3);
        QCOMPARE(comptage.tailleDuRayon("Boissons"), 10);
        QCOMPARE(comptage.comptesDuRayon("Boissons"), 7);
        QCOMPARE(comptage.tailleDuRayon("Inconnu"), 0);
        // Three products are left, b8, b9 and b10, but b10 already has a stock of 0. Setting it to
        // zero would correct nothing, so only two are offered.
        QCOMPARE(comptage.restantsAMettreAZero().size(), 2);
        QCOMPARE(comptage.nonScannes(), 3);
        comptage.mettreAZero();
        QCOMPARE(comptage.scannes().size(), 9);
        // The seven scanned products keep their places and the zeroed ones follow them, so a bulk
        // action does not push the user's latest scans down.
        QCOMPARE(comptage.scannes().mid(7), (QStringList { "b8", "b9" }));
        // Here a zero is a count that is kept, unlike a zero reached by hand, which removes the
        // product.
        QCOMPARE(comptage.compte("b8"), 0.0);
        // A typed 0 takes the product out; a typed count adds it at the top.
        comptage.saisir("b1", 0);
        QVERIFY(!comptage.aUnCompte("b1"));
        comptage.saisir("b10", 2.5);
        QCOMPARE(comptage.scannes().first(), QString("b10"));
        // A negative count is ignored, and the earlier 2.5 stays. That value also shows that a
        // typed count may be fractional, where a scan adds one.
        comptage.saisir("b10", -1);
        QCOMPARE(comptage.compte("b10"), 2.5);
    }
};

QUARNET_GUILESS_TEST(TestInventaireGuide)

} // namespace tst_inventaire_guide

#include "tst_inventaire_guide.moc"
