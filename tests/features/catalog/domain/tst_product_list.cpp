/*
 * Checks that a ProductList, which lays replacements and a choice of kept positions over a base
 * list, reads exactly like the plain list it stands for. The tests start from one small catalogue,
 * flatten the result through its iterators or toList(), and compare it with a list written out by
 * hand. Beside the values they check that the base still shares its storage with the list it came
 * from, so that replacing or keeping products does not copy them. The closing data-driven test
 * compares pairs held in different ways, in both directions.
 */
#include "features/catalog/domain/product_list.h"
#include "test_registry.h"

#include <QTest>

namespace tst_product_list {

namespace {

Product product(const QString& id, double stock)
{
    // Fields not set here keep their defaults. activeProductsAreReadAmongAll relies on this, as it
    // expects these products to count as active.
    Product p;
    p.id = id;
    p.name = id;
    p.currentStock = stock;
    return p;
}

// Builds a new list on each call: two results are equal but share no storage, so the isSharedWith
// checks must hold on to one list.
QList<Product> catalogue()
{
    return { product("a", 1), product("b", 2), product("c", 3), product("d", 4) };
}

// Reads through begin() and end(), a different way in than toList(), so both can be checked
// against the same expected list.
QList<Product> asList(const ProductList& list)
{
    return QList<Product>(list.begin(), list.end());
}

} // namespace

class TestProductList : public QObject
{
    Q_OBJECT

private slots:
    void replacedProductsAreReadInTheirPlaces()
    {
        const QList<Product> base = catalogue();
        // Positions count from 0: b at 1 goes from 2 to 0, and d at 3 from 4 to -1, which must
        // come through without being clamped.
        const ProductList corrected(base, { { 1, product("b", 0) }, { 3, product("d", -1) } });
        const QList<Product> expected { product("a", 1), product("b", 0), product("c", 3), product("d", -1) };
        QCOMPARE(asList(corrected), expected);
        QCOMPARE(corrected.toList(), expected);
        // The copy's list is left as it was, and shared.
        QCOMPARE(base, catalogue());
        QVERIFY(corrected.base().isSharedWith(base));
        // With nothing replaced or kept, toList() hands back the base itself instead of building a
        // new list.
        QVERIFY(ProductList(base).toList().isSharedWith(base));
    }

    void moreReplacementsWinAtTheirPlaces()
    {
        const ProductList once(catalogue(), { { 1, product("b", 0) }, { 3, product("d", 0) } });
        const ProductList twice = once.replaced({ { 0, product("a", 7) }, { 3, product("d", 9) } });
        QCOMPARE(
            asList(twice), (QList<Product> { product("a", 7), product("b", 0), product("c", 3), product("d", 9) }));
        // Positions 1 and 3, then 0 and 3, make three places and not four: the second entry for 3
        // takes over from the first.
        QCOMPARE(twice.replacementCount(), 3);
        QVERIFY(twice.base().isSharedWith(once.base()));
        // replaced() returns a new list, so the one it was called on still reads a as 1 and d as
        // 0.
        QCOMPARE(asList(once), (QList<Product> { product("a", 1), product("b", 0), product("c", 3), product("d", 0) }));
    }

    void keptPositionsAreReadInPlace()
    {
        const QList<Product> base = catalogue();
        const ProductList kept = ProductList(base).keeping({ 1, 3 });
        QCOMPARE(asList(kept), (QList<Product> { product("b", 2), product("d", 4) }));
        // Replacements name the whole list's positions, kept or not.
        const ProductList corrected = kept.replaced({ { 0, product("a", 0) }, { 3, product("d", 0) } });
        // Position 0 is not kept, so the new a stays unseen; position 3 is, so d reads 0.
        QCOMPARE(corrected.toList(), (QList<Product> { product("b", 2), product("d", 0) }));
        // Unlike replaced(), keeping() counts among the products already kept: in (b, d) position
        // 1 is d, while in the base it would be b.
        QCOMPARE(corrected.keeping({ 1 }).toList(), QList<Product> { product("d", 0) });
        QVERIFY(corrected.base().isSharedWith(base));
        // The same base is not enough for two ProductLists to count as shared; the kept positions
        // matter too.
        QVERIFY(!kept.isSharedWith(ProductList(base)));
    }

    void activeProductsAreReadAmongAll()
    {
        const QList<Product> base = catalogue();
        // With no inactive product the list comes back as it was, still shared.
        QVERIFY(activeProducts(ProductList(base)).isSharedWith(ProductList(base)));
        QList<Product> someInactive = catalogue();
        someInactive[0].active = false;
        someInactive[2].active = false;
        const ProductList active = activeProducts(ProductList(someInactive));
        QCOMPARE(active.toList(), (QList<Product> { product("b", 2), product("d", 4) }));
        QVERIFY(active.base().isSharedWith(someInactive));
    }

    void equalWhateverHoldsTheProducts_data()
    {
        QTest::addColumn<ProductList>("a");
        QTest::addColumn<ProductList>("b");
        QTest::addColumn<bool>("equal");
        const QList<Product> base = catalogue();
        QList<Product> copied = catalogue();
        copied.detach();
        QList<Product> changed = catalogue();
        changed[2].currentStock = 0;
        QTest::newRow("same list") << ProductList(base) << ProductList(base) << true;
        QTest::newRow("equal lists") << ProductList(base) << ProductList(copied) << true;
        QTest::newRow("a replacement changing nothing")
            << ProductList(base, { { 2, product("c", 3) } }) << ProductList(base) << true;
        QTest::newRow("a replacement") << ProductList(base, { { 2, product("c", 0) } }) << ProductList(base) << false;
        QTest::newRow("the other side replaced")
            << ProductList(base) << ProductList(base, { { 0, product("a", 9) } }) << false;
        QTest::newRow("replaced as the other list holds it")
            << ProductList(base, { { 2, product("c", 0) } }) << ProductList(changed) << true;
        QTest::newRow("different replacements")
            << ProductList(base, { { 2, product("c", 0) } }) << ProductList(base, { { 1, product("b", 0) } }) << false;
        QTest::newRow("shorter") << ProductList(base.first(3)) << ProductList(base) << false;
        const QList<Product> bd { product("b", 2), product("d", 4) };
        QTest::newRow("kept as the other list holds them")
            << ProductList(base).keeping({ 1, 3 }) << ProductList(bd) << true;
        QTest::newRow("other positions kept")
            << ProductList(base).keeping({ 1, 3 }) << ProductList(base).keeping({ 1, 2 }) << false;
        // The replaced c is at position 2, which neither side keeps, so both read b and d and must
        // be equal although one carries a replacement.
        QTest::newRow("a product not kept replaced")
            << ProductList(base).keeping({ 1, 3 }) << ProductList(base, { { 2, product("c", 0) } }).keeping({ 1, 3 })
            << true;
        QTest::newRow("a kept product replaced")
            << ProductList(base).keeping({ 1, 3 }) << ProductList(base, { { 3, product("d", 0) } }).keeping({ 1, 3 })
            << false;
    }
    void equalWhateverHoldsTheProducts()
    {
        QFETCH(ProductList, a);
        QFETCH(ProductList, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        // The flattened lists are the reference: the comparison may take shortcuts, but must agree
        // with one made product by product.
        QCOMPARE(a == b, asList(a) == asList(b));
    }
};

QUARNET_GUILESS_TEST(TestProductList)

} // namespace tst_product_list

#include "tst_product_list.moc"
