/*
 * Checks what the counter's pickers and product tiles tell the cashier about stock. The part and
 * variant sheets are built directly from a product, its parts or variants and the quantities
 * already in the cart; their buttons are then found by object name and read for text and enabled
 * state. The tile's stock line needs no widget, since it comes from a static function of the sale
 * screen. In both, the expected text follows from the stock figures of each row, after what the
 * cart already holds is taken off for the sheets.
 */
#include "features/sales/presentation/counter_pickers.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "produit_de_test.h"
#include "test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tst_counter_pickers {

namespace {

// Leaves the parts empty: the sheet tests pass them as a separate argument, while the tile test
// fills product.parts itself.
Product compose()
{
    Product product;
    product.id = "p1";
    product.name = "Poulet";
    product.salePrice = 4000;
    product.currency = "XAF";
    product.composed = true;
    return product;
}

// Gives an empty string when the button is missing, so a startsWith check on it fails with a
// message instead of crashing on a null pointer.
QString texteDe(QWidget* sheet, const QString& key)
{
    auto* row = sheet->findChild<QPushButton*>(key);
    return row ? row->text() : QString();
}

using EnPanier = QHash<QString, double>;

} // namespace

class TestCounterPickers : public QObject
{
    Q_OBJECT
private slots:
    void completeSetSaysWhatIsMissing_data()
    {
        QTest::addColumn<QList<ProductPart>>("parts");
        QTest::addColumn<EnPanier>("partsInCart");
        QTest::addColumn<double>("completeInCart");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("available");
        const ProductPart cuisse = morceauDeTest("c1", "Cuisse", 2, 10);
        // 10 legs at 2 per chicken make 5 sets and 3 wings at 1 make 3, so the smaller number, 3,
        // is what can be assembled.
        const ProductPart aile = morceauDeTest("c2", "Aile", 1, 3);
        QTest::newRow("three sets") << QList<ProductPart> { cuisse, aile } << EnPanier {} << 0.0 << "3 assemblables"
                                    << true;
        // The 50 wings would be enough for any set here, but an inactive part counts as missing
        // whatever its stock.
        QTest::newRow("an inactive part, others plentiful")
            << QList<ProductPart> { cuisse, morceauDeTest("c2", "Aile", 1, 50, false) } << EnPanier {} << 0.0
            << "Il manque : Aile" << false;
        // The two sets in the cart use 2 × 2 = 4 of the 5 legs. One leg is left where a set needs
        // two, while 7 wings remain, so only the leg is named.
        QTest::newRow("two sets in the cart leave one leg")
            << QList<ProductPart> { morceauDeTest("c1", "Cuisse", 2, 5), morceauDeTest("c2", "Aile", 1, 9) }
            << EnPanier {} << 2.0 << "Il manque : Cuisse" << false;
        // 1 leg is short of 2 and 2 wings are short of 3: both are named, in the order of the
        // parts.
        QTest::newRow("too little of each")
            << QList<ProductPart> { morceauDeTest("c1", "Cuisse", 2, 1), morceauDeTest("c2", "Aile", 3, 2) }
            << EnPanier {} << 0.0 << "Il manque : Cuisse, Aile" << false;
        // The 2 legs are already in the cart as single parts and there is no wing. With every part
        // down to zero the text is "Rupture" and not a list of what is missing.
        QTest::newRow("nothing left at all")
            << QList<ProductPart> { morceauDeTest("c1", "Cuisse", 2, 2), morceauDeTest("c2", "Aile", 1, 0) }
            << EnPanier { { "c1", 2 } } << 0.0 << "Rupture" << false;
    }
    void completeSetSaysWhatIsMissing()
    {
        QFETCH(QList<ProductPart>, parts);
        QFETCH(EnPanier, partsInCart);
        QFETCH(double, completeInCart);
        QFETCH(QString, subtitle);
        QFETCH(bool, available);
        PartPickerSheet sheet(compose(), parts, partsInCart, completeInCart);
        const QString complete = texteDe(&sheet, "partie-complet");
        // The space after the subtitle marks where it ends. Without it "Il manque : Cuisse" would
        // also accept "Il manque : Cuisse, Aile".
        QVERIFY2(complete.startsWith("Poulet complet\n" + subtitle + " "), qPrintable(complete));
        QCOMPARE(sheet.findChild<QPushButton*>("partie-complet")->isEnabled(), available);
        // Inactive parts have no row of their own.
        for (const ProductPart& part : parts)
            QCOMPARE(sheet.findChild<QPushButton*>("partie-" + part.id) != nullptr, part.active);
    }

    void partLeftAloneCountsTheSetsInTheCart()
    {
        // Two sets take 2 × 2 = 4 of the 5 legs, which leaves 1. They also need 2 wings, on top of
        // the 2 sold alone, out of a stock of 2: the shortfall shows as "Rupture", not as a
        // negative number.
        PartPickerSheet sheet(
            compose(), { morceauDeTest("c1", "Cuisse", 2, 5), morceauDeTest("c2", "Aile", 1, 2) }, { { "c2", 2 } }, 2);
        QVERIFY(texteDe(&sheet, "partie-c1").startsWith("Cuisse seul\n1 en stock"));
        QVERIFY(texteDe(&sheet, "partie-c2").startsWith("Aile seul\nRupture"));
        QVERIFY(!sheet.findChild<QPushButton*>("partie-c2")->isEnabled());
    }

    void variantWithItsWholeStockInTheCartCannotBeChosen()
    {
        Product shirt;
        shirt.id = "p1";
        shirt.name = "T-shirt";
        ProductVariant m;
        m.id = "v1";
        m.productId = "p1";
        m.axis1Value = "M";
        m.currentStock = 2;
        m.salePrice = 5000;
        m.currency = "XAF";
        ProductVariant l = m;
        l.id = "v2";
        l.axis1Value = "L";
        // Both variants have 2 in stock, as l is a copy of m. The cart takes the whole of v1 and
        // 0.5 of v2, which leaves 1.5, written with a decimal comma.
        VariantPickerSheet sheet(shirt, { m, l }, { { "v1", 2 }, { "v2", 0.5 } });
        QVERIFY(texteDe(&sheet, "variante-v1").startsWith("M\nRupture"));
        QVERIFY(!sheet.findChild<QPushButton*>("variante-v1")->isEnabled());
        QVERIFY(texteDe(&sheet, "variante-v2").startsWith("L\n1,5 en stock"));
        // Without axis labels, no "Choisir : " line.
        for (QObject* child : sheet.children())
            if (auto* label = qobject_cast<QLabel*>(child))
                QVERIFY(!label->text().startsWith("Choisir : "));
    }

    void stockLineOfATile_data()
    {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("line");
        Product simple;
        simple.currentStock = 7;
        QTest::newRow("simple") << simple << "· stock : 7";
        // The copies keep the stock of 7, so the two service rows also show that a service hides a
        // stock figure it happens to carry.
        Product forfait = simple;
        forfait.isService = true;
        forfait.freePrice = true;
        QTest::newRow("free price") << forfait << "· forfait, montant à saisir";
        Product service = simple;
        service.isService = true;
        QTest::newRow("service") << service << "· service, sans stock";
        Product poulet = compose();
        poulet.parts = { morceauDeTest("c1", "Cuisse", 2, 5), morceauDeTest("c2", "Aile", 1, 3) };
        // The sets are min(5 / 2, 3) = 2. They use 4 legs and 2 wings, and the one leg and one
        // wing left over are listed as sold alone.
        QTest::newRow("composed with parts left over") << poulet << "· 2 complets · 1 cuisse seul · 1 aile seul";
        Product shirt = simple;
        shirt.variantAxis1Label = "Taille";
        // Differs from the 7 inherited in currentStock, so the line can be seen to use the
        // variants' stock.
        shirt.variantStock = 4;
        shirt.variantCount = 1;
        QTest::newRow("one variant") << shirt << "· stock : 4 · 1 déclinaison";
        shirt.variantCount = 2;
        QTest::newRow("two variants") << shirt << "· stock : 4 · 2 déclinaisons";
        Product carton = simple;
        carton.unitOfMeasure = "CARTON";
        carton.packagingSize = 12;
        carton.currentStock = 30;
        QTest::newRow("by the carton") << carton << "· stock : 30 (= 2 carton + 6 pièce)";
    }
    void stockLineOfATile()
    {
        QFETCH(Product, product);
        QFETCH(QString, line);
        QCOMPARE(NewSaleScreen::productListSubtitleSuffix(product), line);
    }
};

QUARNET_TEST(TestCounterPickers)

} // namespace tst_counter_pickers

#include "tst_counter_pickers.moc"
