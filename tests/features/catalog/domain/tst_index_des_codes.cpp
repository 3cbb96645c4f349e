/*
 * Looking up a scanned or typed code must find the matching products, composed-product parts and
 * variants, in a fixed order. Most tests share two small lists, filled once before the first test
 * and copied before any change, so no test sees another's edits. An index is built from both
 * lists, trouver returns the hits, and their labels are compared as text. An index may also be
 * built from a previous one, and must then answer like a new one. The last test covers the
 * detector, which takes products alone and names the one already carrying a code.
 */
#include "features/catalog/domain/detecteur_de_code_deja_pris.h"
#include "features/catalog/domain/index_des_codes.h"
#include "test_registry.h"
#include "valeurs_de.h"

#include <QTest>

namespace tst_index_des_codes {

namespace {

// Passing std::nullopt makes a product with no code at all, which differs from the blank code
// given to p4.
Product produit(const QString& id, const QString& nom, std::optional<QString> code)
{
    Product p;
    p.id = id;
    p.shopId = QStringLiteral("s1");
    p.name = nom;
    p.currency = QStringLiteral("XAF");
    p.barcode = code;
    return p;
}

ProductPart partie(const QString& id, const QString& nom, const QString& code, bool active = true)
{
    ProductPart p;
    p.id = id;
    p.name = nom;
    p.barcode = code;
    p.active = active;
    return p;
}

// The axis values are the same for each variant, so a label always ends in "Rouge / XL" and the
// product's name tells the hits apart.
ProductVariant variante(const QString& id, const QString& produit, const QString& code, bool active = true)
{
    ProductVariant v;
    v.id = id;
    v.productId = produit;
    v.axis1Value = QStringLiteral("Rouge");
    v.axis2Value = QStringLiteral("XL");
    v.currency = QStringLiteral("XAF");
    v.barcode = code;
    v.active = active;
    return v;
}

// Comparing labels checks both which items were found and in what order.
QStringList libelles(const QList<CodeTrouve>& trouves)
{
    return valeursDe(trouves, [](const CodeTrouve& t) -> QString { return t.libelle(); });
}

} // namespace

class TestIndexDesCodes : public QObject
{
    Q_OBJECT

    QList<Product> m_produits;
    // Read-only after initTestCase: a test that needs other data works on a copy.
    QList<ProductVariant> m_variantes;

private slots:
    // Qt Test runs this once, before the other slots.
    void initTestCase()
    {
        // A code made of spaces: the "blank" case proves that searching for spaces does not find
        // this product.
        Product service = produit(u"p4"_qs, u"Service"_qs, u"  "_qs);
        Product compose = produit(u"p3"_qs, u"Service à thé"_qs, std::nullopt);
        compose.parts
            = { partie(u"a"_qs, u"Tasse"_qs, u"TASSE-01"_qs), partie(u"b"_qs, u"Soucoupe"_qs, u"SOUC-01"_qs, false) };
        // p1 has leading zeros, p2 and p5 share one code, and p6 has 12 digits, to be found by a
        // 13-digit code that adds the check digit. The positions matter: later tests change
        // entries 0 and 2 by index.
        m_produits = {
            produit(u"p1"_qs, u"Lait"_qs, u"0012345678905"_qs),
            produit(u"p2"_qs, u"Savon"_qs, u"ABC-123/4"_qs),
            compose,
            service,
            produit(u"p5"_qs, u"Savon bis"_qs, u"ABC-123/4"_qs),
            produit(u"p6"_qs, u"Chocolat"_qs, u"301762042200"_qs),
        };
        // v1 repeats the code of p2, v2 is inactive, and v3 points to a product that is not in the
        // list. Entry 3, v4, is the one changed by index below.
        m_variantes = {
            variante(u"v1"_qs, u"p2"_qs, u"ABC-123/4"_qs),
            variante(u"v2"_qs, u"p2"_qs, u"VAR-OFF"_qs, false),
            variante(u"v3"_qs, u"absent"_qs, u"ORPHELIN"_qs),
            variante(u"v4"_qs, u"p1"_qs, u"V-4"_qs),
        };
    }

    void cascade_data()
    {
        QTest::addColumn<QString>("lu");
        QTest::addColumn<QStringList>("trouves");
        const QStringList lait = { u"Lait"_qs };
        QTest::newRow("exact") << "0012345678905" << lait;
        QTest::newRow("without leading zeros") << "12345678905" << lait;
        QTest::newRow("one more leading zero") << "00012345678905" << lait;
        // "]E0" is the symbology prefix some scanners send; the rest is the stored code
        // 0012345678905 followed by a carriage return.
        QTest::newRow("AIM prefix and CR") << "]E00012345678905\r" << lait;
        // Without case and separators, "ABC-123/4" and "abc1234" are the same key. All three
        // carriers come back, not just the first.
        QTest::newRow("soft key, products then variants")
            << "abc1234" << QStringList { u"Savon"_qs, u"Savon bis"_qs, u"Savon \u2014 Rouge / XL"_qs };
        // For 301762042200 the weighted sum is 12 + 3 × 15 = 57, so the check digit is 3. Ending
        // in 3 finds the 12-digit code; ending in 4 finds nothing.
        QTest::newRow("check digit valid") << "3017620422003" << QStringList { u"Chocolat"_qs };
        QTest::newRow("check digit invalid") << "3017620422004" << QStringList {};
        QTest::newRow("active part") << "tasse01" << QStringList { u"Service à thé \u2014 Tasse"_qs };
        QTest::newRow("inactive part") << "SOUC-01" << QStringList {};
        QTest::newRow("inactive variant") << "VAR-OFF" << QStringList {};
        QTest::newRow("variant of an absent product") << "ORPHELIN" << QStringList {};
        QTest::newRow("variant") << " V-4 " << QStringList { u"Lait \u2014 Rouge / XL"_qs };
        QTest::newRow("blank") << "  " << QStringList {};
        QTest::newRow("unknown") << "INCONNU" << QStringList {};
    }
    void cascade()
    {
        QFETCH(QString, lu);
        QFETCH(QStringList, trouves);
        const IndexDesCodes index(m_produits, m_variantes);
        const QList<CodeTrouve> resultat = index.trouver(lu);
        QCOMPARE(libelles(resultat), trouves);
        // contient must agree with trouver for each input, including those that find nothing.
        QCOMPARE(index.contient(lu), !trouves.isEmpty());
    }

    // A hit always carries the product, and either its part or its variant: for a variant, produit
    // is the parent, here p1 for v4.
    void hitsCarryTheirItems()
    {
        const IndexDesCodes index(m_produits, m_variantes);
        const QList<CodeTrouve> partieTrouvee = index.trouver(u"TASSE-01"_qs);
        QCOMPARE(partieTrouvee.size(), 1);
        QCOMPARE(partieTrouvee.first().produit.id, QStringLiteral("p3"));
        QCOMPARE(partieTrouvee.first().partie->id, QStringLiteral("a"));
        QVERIFY(!partieTrouvee.first().variante);
        const QList<CodeTrouve> varianteTrouvee = index.trouver(u"V-4"_qs);
        QCOMPARE(varianteTrouvee.first().variante->id, QStringLiteral("v4"));
        QCOMPARE(varianteTrouvee.first().produit.id, QStringLiteral("p1"));
        QVERIFY(!varianteTrouvee.first().partie);
    }

    // An index made from the previous one (the catalogue read again) finds exactly what one indexed anew finds,
    // with the new lists' items: what changed only stock shares the codes, a changed code is indexed again.
    void anIndexFromThePreviousOneFindsWhatANewOneFinds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("lu");
        // Eight changes times five codes give 40 cases. Codes untouched by a change are searched
        // as well, so a lost or stale entry shows up.
        for (const char* change : { "stock", "product code", "part code", "part deactivated", "variant code",
                 "variant deactivated", "order", "one product less" }) {
            for (const char* lu : { "0012345678905", "abc1234", "tasse01", "V-4", "NOUVEAU" })
                QTest::addRow("%s, %s", change, lu) << QString::fromLatin1(change) << QString::fromLatin1(lu);
        }
    }
    void anIndexFromThePreviousOneFindsWhatANewOneFinds()
    {
        QFETCH(QString, change);
        QFETCH(QString, lu);
        QList<Product> produits = m_produits;
        QList<ProductVariant> variantes = m_variantes;
        // Stock rises in each case, so products handed back from the previous lists would carry
        // the old figure. The "stock" case has no branch below: it changes nothing else.
        for (Product& p : produits)
            p.currentStock += 7;
        if (change == u"product code")
            produits[0].barcode = u"NOUVEAU"_qs;
        else if (change == u"part code")
            produits[2].parts[0].barcode = u"NOUVEAU"_qs;
        else if (change == u"part deactivated")
            produits[2].parts[0].active = false;
        else if (change == u"variant code")
            variantes[3].barcode = u"NOUVEAU"_qs;
        else if (change == u"variant deactivated")
            variantes[3].active = false;
        else if (change == u"order")
            produits.swapItemsAt(0, 1);
        else if (change == u"one product less")
            produits.removeFirst();
        // The previous index is built from the unchanged lists, whatever the case. With "one
        // product less", p1 goes while its variant v4 stays, so V-4 then belongs to an absent
        // product.
        const IndexDesCodes previous(m_produits, m_variantes);
        const QList<CodeTrouve> followed = IndexDesCodes(produits, variantes, previous).trouver(lu);
        const QList<CodeTrouve> fresh = IndexDesCodes(produits, variantes).trouver(lu);
        // Equal labels mean equal lengths. A failed QCOMPARE leaves the test, so fresh.at(i) below
        // stays in range.
        QCOMPARE(libelles(followed), libelles(fresh));
        for (qsizetype i = 0; i < followed.size(); ++i)
            QCOMPARE(followed.at(i).produit, fresh.at(i).produit);
    }

    // A catalogue indexed in several rounds: a code two products and a variant share, far apart, finds the three
    // in their order (products first), and codes of every round are found.
    void aLargeCatalogueFindsEveryItemOfACodeInItsOrder()
    {
        QList<Product> produits;
        for (int i = 0; i < 40'000; ++i) {
            Product p;
            p.id = QStringLiteral("p%1").arg(i);
            p.name = QStringLiteral("Produit %1").arg(i);
            // The last product takes P-3, so P-39999 does not exist; that is why the search below
            // stops at 39,998.
            p.barcode = i == 39'999 ? u"P-3"_qs : QStringLiteral("P-%1").arg(i);
            produits.append(p);
        }
        QList<ProductVariant> variantes;
        for (int i = 0; i < 10'000; ++i) {
            ProductVariant v;
            v.id = QStringLiteral("v%1").arg(i);
            // Each variant belongs to every fourth product: v9999 to p39996, v9998 to p39992. The
            // highest is under 40,000, so no variant lacks its product.
            v.productId = QStringLiteral("p%1").arg(i * 4);
            v.axis1Value = QStringLiteral("Taille %1").arg(i);
            v.barcode = i == 9'999 ? u"P-3"_qs : QStringLiteral("V-%1").arg(i);
            variantes.append(v);
        }
        const IndexDesCodes index(produits, variantes);
        QCOMPARE(libelles(index.trouver(u"P-3"_qs)),
            QStringList({ u"Produit 3"_qs, u"Produit 39999"_qs, u"Produit 39996 — Taille 9999"_qs }));
        // The ends of the list and the positions around 16,384 and at its double, where an entry
        // could be lost between rounds.
        for (const int i : { 0, 16'383, 16'384, 32'768, 39'998 })
            QCOMPARE(libelles(index.trouver(QStringLiteral("P-%1").arg(i))),
                QStringList { QStringLiteral("Produit %1").arg(i) });
        QCOMPARE(libelles(index.trouver(u"V-9998"_qs)), QStringList { u"Produit 39992 — Taille 9998"_qs });
    }

    void quiPorte()
    {
        // One detector serves all the calls, so an index wrongly kept from an earlier list would
        // show in the last two checks.
        DetecteurDeCodeDejaPris detecteur;
        QCOMPARE(detecteur.quiPorte(m_produits, u"12345678905"_qs)->id, QStringLiteral("p1"));
        // The third argument is the product being edited: its own code is no conflict. In the next
        // check p2 is left out, but p5 has the same code and is reported.
        QVERIFY(!detecteur.quiPorte(m_produits, u"0012345678905"_qs, u"p1"_qs));
        QCOMPARE(detecteur.quiPorte(m_produits, u"abc1234"_qs, u"p2"_qs)->id, QStringLiteral("p5"));
        // Variants are not consulted: their codes belong to no other product.
        QVERIFY(!detecteur.quiPorte(m_produits, u"V-4"_qs));
        // A part's code counts as taken by the composed product that contains it.
        QCOMPARE(detecteur.quiPorte(m_produits, u"tasse-01"_qs)->id, QStringLiteral("p3"));
        QVERIFY(!detecteur.quiPorte(m_produits, u"   "_qs));

        // A new list is indexed again, even when it holds the same number of products.
        QList<Product> renommes = m_produits;
        // Writing to the copy detaches it from m_produits, which keeps its old code. The new code
        // must be found and the old one forgotten.
        renommes[0].barcode = QStringLiteral("999");
        QCOMPARE(detecteur.quiPorte(renommes, u"999"_qs)->id, QStringLiteral("p1"));
        QVERIFY(!detecteur.quiPorte(renommes, u"0012345678905"_qs));
    }
};

QUARNET_GUILESS_TEST(TestIndexDesCodes)

} // namespace tst_index_des_codes

#include "tst_index_des_codes.moc"
