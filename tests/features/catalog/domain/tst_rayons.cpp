/*
 * Checks the catalogue rules around shop shelves (rayons), from the text code on a shelf sign to
 * the category a product is filed under and the search that finds it. A shelf code is written from
 * a shop and a rayon name, then read back, and whatever does not parse must give an empty result.
 * Categories are merged into one list of options, which decides what a dropdown shows, while
 * products are counted under their trimmed category. The functions are called directly on small
 * hand-made products, with no setup shared between tests.
 */
#include "features/catalog/domain/product_category.h"
#include "features/catalog/domain/product_search.h"
#include "features/catalog/domain/rayons.h"
#include "test_registry.h"
#include "valeurs_de.h"

#include <QTest>

namespace tst_rayons {

namespace {

// The barcode comes last, so a product that has one must spell out what precedes it, as in
// produit("Eau", {}, true, false, "COCA-PACK"), where {} means no category.
Product produit(const QString& name, std::optional<QString> category = std::nullopt, bool active = true,
    bool service = false, std::optional<QString> barcode = std::nullopt)
{
    Product p;
    p.id = name;
    p.name = name;
    p.category = category;
    p.active = active;
    p.isService = service;
    p.barcode = barcode;
    return p;
}

// Reduces products to their names, so a search result is checked for both content and order.
QStringList noms(const QList<Product>& produits)
{
    return valeursDe(produits, &Product::name);
}

} // namespace

class TestRayons : public QObject
{
    Q_OBJECT
private slots:
    void shelfCodeReadsBackWhatWasWritten_data()
    {
        QTest::addColumn<QString>("rayon");
        QTest::newRow("accents and ampersand") << QStringLiteral("Fruits & Légumes");
        // The colon also separates the pieces of the code, so this name only survives if it is
        // escaped.
        QTest::newRow("colon") << QStringLiteral("Rayon 2 : boissons fraîches");
        QTest::newRow("reserved marks") << QStringLiteral("Bébé (0-3 ans) !*'~_.");
        QTest::newRow("percent and emoji") << QStringLiteral("Promo 50% 🍺");
    }
    void shelfCodeReadsBackWhatWasWritten()
    {
        QFETCH(QString, rayon);
        const QString code = encoderCodeDeRayon(QStringLiteral("abc"), rayon);
        // Skips the 14 characters of "ZQRAYON:1:abc:" and checks that no raw colon follows, so the
        // separators stay the only ones.
        QVERIFY(!code.mid(QStringLiteral("ZQRAYON:1:abc:").size()).contains(QLatin1Char(':')));
        QCOMPARE(lireCodeDeRayon(code), (CodeDeRayon { QStringLiteral("abc"), rayon }));
        // As a scanner hands it over: symbology prefix and carriage return.
        QCOMPARE(lireCodeDeRayon(QStringLiteral("]C0") + code + QStringLiteral("\r")),
            (CodeDeRayon { QStringLiteral("abc"), rayon }));
    }

    void shelfCodeIsWrittenAsAUriComponent()
    {
        // Escapes stand for UTF-8 bytes: the space gives %20, the ampersand %26, and é, being two
        // bytes, %C3%A9.
        QCOMPARE(encoderCodeDeRayon(QStringLiteral("abc"), QStringLiteral("Fruits & Légumes")),
            QStringLiteral("ZQRAYON:1:abc:Fruits%20%26%20L%C3%A9gumes"));
        // The colon is escaped while parentheses and the exclamation mark stay as they are, as
        // encodeURIComponent does in JavaScript.
        QCOMPARE(encoderCodeDeRayon(QStringLiteral("abc"), QStringLiteral("a:b (c)!")),
            QStringLiteral("ZQRAYON:1:abc:a%3Ab%20(c)!"));
    }

    void whatIsNotAShelfCode_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::newRow("version 2") << QStringLiteral("ZQRAYON:2:abc:Boissons");
        QTest::newRow("no shop") << QStringLiteral("ZQRAYON:1::Boissons");
        // %20 decodes to a single space, and a name made only of spaces counts as no name.
        QTest::newRow("blank name") << QStringLiteral("ZQRAYON:1:abc:%20");
        QTest::newRow("three pieces") << QStringLiteral("ZQRAYON:1:abc");
        // The byte FF never occurs in UTF-8, so the escape is well formed but the text it gives is
        // not.
        QTest::newRow("not UTF-8") << QStringLiteral("ZQRAYON:1:abc:%FF");
        QTest::newRow("truncated escape") << QStringLiteral("ZQRAYON:1:abc:Bois%2");
        QTest::newRow("bad hex") << QStringLiteral("ZQRAYON:1:abc:Bois%G1");
        // C3 opens a two-byte character, and the g after it cannot complete it. The code must be
        // refused, not read with a replacement character.
        QTest::newRow("half a character") << QStringLiteral("ZQRAYON:1:abc:L%C3gumes");
        QTest::newRow("product code") << QStringLiteral("6001234567890");
    }
    void whatIsNotAShelfCode()
    {
        QFETCH(QString, texte);
        QVERIFY(!lireCodeDeRayon(texte));
    }

    void prefixInAnyCaseAndRawColonJoinedBack()
    {
        QCOMPARE(lireCodeDeRayon(QStringLiteral("zqrayon:1:abc:Boissons")),
            (CodeDeRayon { QStringLiteral("abc"), QStringLiteral("Boissons") }));
        // A raw colon in the name yields five pieces; those from the fourth on are joined again,
        // so "Rayon" and "2" give "Rayon:2". The writer escapes colons and does not produce this
        // form itself.
        QCOMPARE(lireCodeDeRayon(QStringLiteral("ZQRAYON:1:abc:Rayon:2")),
            (CodeDeRayon { QStringLiteral("abc"), QStringLiteral("Rayon:2") }));
        QCOMPARE(phraseDePanneau({ QStringLiteral("abc"), QStringLiteral("Boissons") }),
            QStringLiteral("Ce code est un panneau de rayon (« Boissons »), pas un produit. Les panneaux servent au "
                           "comptage : ouvrez « Comptage par scan » pour compter ce rayon."));
    }

    void categoryOptionsAndSelection()
    {
        QCOMPARE(defaultCategories().size(), 48);
        const QStringList options = mergeCategoryOptions({ QStringLiteral("Autres"), QStringLiteral("Boissons"),
            QStringLiteral("Rayon du fond"), QStringLiteral("Boissons") });
        // Of the names passed only "Rayon du fond" is new, so 48 defaults become 49: Boissons and
        // Autres are already among them, and the repeated Boissons adds nothing.
        QCOMPARE(options.size(), 49);
        QCOMPARE(options.mid(0, 3),
            (QStringList {
                QStringLiteral("Boissons"), QStringLiteral("Rayon du fond"), QStringLiteral("Alimentation") }));
        // Autres was passed first yet ends up last: it is kept at the end wherever it comes from.
        QCOMPARE(options.last(), QStringLiteral("Autres"));
        QCOMPARE(options.count(QStringLiteral("Boissons")), 1);

        QCOMPARE(resolveCategoryDropdownValue(std::nullopt), QStringLiteral("Autres"));
        // Matching is exact, so a difference in case alone falls back to Autres, just like a
        // missing category.
        QCOMPARE(resolveCategoryDropdownValue(QStringLiteral("boissons")), QStringLiteral("Autres"));
        QCOMPARE(resolveCategoryDropdownValue(QStringLiteral("Rayon du fond")), QStringLiteral("Autres"));
        // The same name that fell back above is now found, because the merged options hold it.
        // Callers with categories of their own must pass those options.
        QCOMPARE(
            resolveCategoryDropdownValue(QStringLiteral("Rayon du fond"), options), QStringLiteral("Rayon du fond"));
    }

    void rayonColours()
    {
        // A listed rayon takes its colour from its place in the list, and a name outside it, such
        // as AB below, from a hash of its letters. Reordering the list would therefore change
        // colours.
        QCOMPARE(couleurDuRayon(QStringLiteral("Alimentation")), QRgb(0xFF1F6B3A));
        QCOMPARE(couleurDuRayon(QStringLiteral("Boissons")), QRgb(0xFF37474F));
        QCOMPARE(couleurDuRayon(QStringLiteral("Frais")), QRgb(0xFFC62828)); // 15th: 14 modulo 12 is 2
        QCOMPARE(couleurDuRayon(QStringLiteral("Sans catégorie")), QRgb(0xFF5C6660));
        // "ab": h = 97 * 31 + 98 = 3105, 3105 mod 12 = 9; case does not count.
        QCOMPARE(couleurDuRayon(QStringLiteral("AB")), QRgb(0xFF827717));
    }

    void rayonCounts()
    {
        // Trimming brings the three spellings of Boissons together, hence 3. The inactive d and
        // the service e are left out; e has no category and would otherwise add a "Sans catégorie"
        // entry.
        const QList<ResumeDeRayon> rayons = resumerLesRayons({ produit("a", QStringLiteral("Boissons ")),
            produit("b", QStringLiteral("Boissons")), produit("c", QStringLiteral(" Boissons")),
            produit("d", QStringLiteral("Boissons"), false), produit("e", std::nullopt, true, true) });
        QCOMPARE(rayons, (QList<ResumeDeRayon> { { QStringLiteral("Boissons"), 3 } }));

        const QList<ResumeDeRayon> tries = resumerLesRayons({ produit("a"), produit("b", QStringLiteral("Épices")),
            produit("c", QStringLiteral("Eaux")), produit("d", QStringLiteral("Zinc")) });
        QStringList ordre;
        for (const ResumeDeRayon& r : tries)
            ordre << r.rayon;
        // Épices sorts among the E names, where plain character codes would put it after Zinc.
        // "Sans catégorie" closes the list although S comes before Z.
        QCOMPARE(ordre,
            (QStringList { QStringLiteral("Eaux"), QStringLiteral("Épices"), QStringLiteral("Zinc"),
                QStringLiteral("Sans catégorie") }));
    }

    void suggestedRayon_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("rayon");
        QTest::newRow("phrase first") << QStringLiteral("Crème fraîche Président")
                                      << QStringLiteral("Produits laitiers");
        // Eau stands first in the name, but the phrase decides, so bleach is not filed with the
        // drinks.
        QTest::newRow("phrase beats earlier word")
            << QStringLiteral("Eau de Javel") << QStringLiteral("Hygiène & Santé");
        // Oignons and, further down, Gâteaux check that a plural ending in s or x does not hide
        // the word.
        QTest::newRow("plural in s") << QStringLiteral("Oignons") << QStringLiteral("Fruits & Légumes");
        QTest::newRow("earlier row") << QStringLiteral("Huile") << QStringLiteral("Alimentation");
        QTest::newRow("plural in x") << QStringLiteral("Gâteaux secs") << QStringLiteral("Boulangerie");
        QTest::newRow("moto phrase") << QStringLiteral("Pneu moto 17 pouces") << QStringLiteral("Pièces moto");
        QTest::newRow("punctuation splits") << QStringLiteral("T-shirt") << QStringLiteral("Mode");
        QTest::newRow("only punctuation") << QStringLiteral("?!--") << QString();
        QTest::newRow("unknown") << QStringLiteral("Ordinateur") << QString();
    }
    void suggestedRayon()
    {
        QFETCH(QString, nom);
        QFETCH(QString, rayon);
        // No suggestion is folded into an empty string, which is how the last two rows say that
        // none is expected.
        QCOMPARE(suggererRayon(nom).value_or(QString()), rayon);
    }

    void searchByNameOrBarcode()
    {
        // Eau can match "coca" only through its barcode, and Sprite has no barcode at all.
        const QList<Product> produits { produit("Coca-Cola 33cl"), produit("Eau", {}, true, false, "COCA-PACK"),
            produit("Fanta", {}, true, false, "5449000011527"), produit("Sprite") };
        // The query is trimmed and its case ignored: Coca-Cola is found by its name and Eau by its
        // barcode.
        QCOMPARE(noms(filterProductsBySearch(produits, QStringLiteral("  COCA "))),
            (QStringList { "Coca-Cola 33cl", "Eau" }));
        QCOMPARE(noms(filterProductsBySearch(produits, QStringLiteral("5449"))), (QStringList { "Fanta" }));
        // A blank query filters nothing, so all four products come back.
        QCOMPARE(filterProductsBySearch(produits, QStringLiteral("  ")).size(), 4);
        QVERIFY(filterProductsBySearch(produits, QStringLiteral("whisky")).isEmpty());
        // What the product picker searches in: the same name and barcode.
        QCOMPARE(productSearchTexts(produits.at(2)), (QStringList { "Fanta", "5449000011527" }));
        // A missing barcode adds no entry, not even an empty text.
        QCOMPARE(productSearchTexts(produits.at(3)), QStringList { "Sprite" });
    }
};

QUARNET_GUILESS_TEST(TestRayons)

} // namespace tst_rayons

#include "tst_rayons.moc"
