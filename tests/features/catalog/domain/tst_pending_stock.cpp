/*
 * Checks how queued, unsent operations change the stock shown for products, parts, variants and
 * batches. The helpers build operations from JSON text, and catalogue records with a chosen stock.
 * The tests hand both to the pending-stock functions and compare the lists that come back. The
 * stock effects have to be declared before the first row runs, because payloads are read through
 * them. In the table-driven product tests, product "a" starts at 10, so an expected value is 10
 * with the queue applied in order.
 */
#include "features/catalog/domain/pending_stock.h"
#include "platform/errors/app_errors.h"
#include "produit_de_test.h"
#include "test_container.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_pending_stock {

namespace {

// Text that does not parse to a JSON object gives an empty payload without an error, so a typo in
// a literal looks like an operation with no effect, not like a parse failure.
PendingOperation operation(const QString& type, const QByteArray& payload)
{
    PendingOperation op;
    op.operationType = type;
    op.payload = QJsonDocument::fromJson(payload).object();
    return op;
}

// The argument is pasted as the value of "items", so it must be valid JSON on its own. Rows that
// need another key beside "items" call operation() directly.
PendingOperation vente(const char* items)
{
    return operation(QStringLiteral("SALE_CREATED"), QByteArray("{\"items\":") + items + "}");
}

PendingOperation mouvement(const char* payload)
{
    return operation(QStringLiteral("STOCK_MOVEMENT_CREATED"), payload);
}

Product produit(const QString& id, double stock)
{
    return produitDeTest(id, stock, 0);
}

// The stock comes before the ratio here, while morceauDeTest takes them the other way round. The
// productId is set afterwards because it is the only link to the product when parts are corrected
// without it.
ProductPart morceau(const QString& id, const QString& productId, double stock, double parUnite)
{
    ProductPart part = morceauDeTest(id, id, parUnite, stock);
    part.productId = productId;
    return part;
}

// Both parts start at 10 but go into one menu at different rates, 1 and 2, so a calculation that
// forgot quantityPerUnit would give the wrong stock for m2.
Product compose()
{
    Product p = produit(QStringLiteral("menu"), 0);
    p.composed = true;
    p.parts = { morceau(QStringLiteral("m1"), QStringLiteral("menu"), 10, 1),
        morceau(QStringLiteral("m2"), QStringLiteral("menu"), 10, 2) };
    return p;
}

// The reception date is the same for every batch, which leaves the expiry date as the only date
// that can decide which one is used first.
StockBatch lot(const QString& id, double quantite, std::optional<QDate> peremption, const QString& productId = "yaourt")
{
    StockBatch b;
    b.id = id;
    b.productId = productId;
    b.quantity = quantite;
    if (peremption)
        b.expiryDate = QDateTime(*peremption, QTime(0, 0));
    b.receivedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    return b;
}

QList<double> quantites(const QList<StockBatch>& lots)
{
    QList<double> out;
    for (const StockBatch& b : lots)
        out << b.quantity;
    return out;
}

} // namespace

// The rows are payloads in the form the sales, the stock movements and the receptions have always been
// queued in, read through the readers those features declare.
class TestPendingStock : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function. Without it the readers for the
    // queued payloads would not have been declared by this class.
    void initTestCase() { declareStockEffectsOfEveryFeature(); }

    void productStockFollowsUnsentOperationsInOrder_data()
    {
        QTest::addColumn<QList<PendingOperation>>("operations");
        QTest::addColumn<double>("expected");
        // 10 - 3 - 2 = 5. The line with quantity 0 takes nothing.
        QTest::newRow("two sales") << QList<PendingOperation> { vente(R"([{"productId":"a","quantity":3}])"),
            vente(R"([{"productId":"a","quantity":2},{"productId":"a","quantity":0}])") }
                                   << 5.0;
        // An adjustment replaces the stock with the count: 10 + 5 = 15, then 7. The next row swaps
        // the two operations and ends at 7 + 5 = 12, so the pair fails if the queue is applied out
        // of order.
        QTest::newRow("entry then adjustment")
            << QList<PendingOperation> { mouvement(R"({"productId":"a","kind":"ENTRY","quantity":5})"),
                   mouvement(R"({"productId":"a","kind":"ADJUSTMENT","countedQuantity":7})") }
            << 7.0;
        QTest::newRow("adjustment then entry")
            << QList<PendingOperation> { mouvement(R"({"productId":"a","kind":"ADJUSTMENT","countedQuantity":7})"),
                   mouvement(R"({"productId":"a","kind":"ENTRY","quantity":5})") }
            << 12.0;
        QTest::newRow("exit and loss") << QList<PendingOperation> {
            mouvement(R"({"productId":"a","kind":"EXIT","quantity":1})"),
            mouvement(R"({"productId":"a","kind":"LOSS","quantity":2})")
        } << 7.0;
        // With no countedQuantity there is no count to set, so the stock stays at 10 and does not
        // fall to 0.
        QTest::newRow("adjustment without count")
            << QList<PendingOperation> { mouvement(R"({"productId":"a","kind":"ADJUSTMENT"})") } << 10.0;
        // The number of serials becomes the stock: three serials give 3, whatever the 10 before.
        QTest::newRow("serial inventory") << QList<PendingOperation> {
            mouvement(R"({"productId":"a","kind":"SERIAL_INVENTORY","serialNumbers":["s1","s2","s3"]})")
        } << 3.0;
        // 10 + 4 = 14. "inconnu" is not in the product list, and the size check in the test shows
        // that it does not add a product.
        QTest::newRow("reception") << QList<PendingOperation> {
            operation("SUPPLIER_ORDER_PARTIAL", R"({"stockDelta":{"a":4,"inconnu":9}})")
        } << 14.0;
        // 10 - 12 = -2: product stock is not held at 0, unlike the batches further down.
        QTest::newRow("oversold stays negative")
            << QList<PendingOperation> { vente(R"([{"productId":"a","quantity":12}])") } << -2.0;
        // Nothing here concerns "a": the first sale is for "b" and has a number among its items,
        // the second has text for items, and an expense moves no stock even with a productId and a
        // quantity.
        QTest::newRow("other product, other type, bad shapes") << QList<PendingOperation> {
            vente(R"([{"productId":"b","quantity":3}, 4])"), operation("SALE_CREATED", R"({"items":"x"})"),
            operation("EXPENSE_CREATED", R"({"productId":"a","quantity":3})")
        } << 10.0;
    }
    void productStockFollowsUnsentOperationsInOrder()
    {
        QFETCH(QList<PendingOperation>, operations);
        QFETCH(double, expected);
        const QList<Product> out = produitsAvecStockEnAttente(operations, { produit("a", 10), produit("b", 1) });
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0).currentStock, expected);
    }

    void nothingToCorrectGivesTheSameList()
    {
        const QList<Product> produits { produit("a", 10) };
        // isSharedWith is true only while both lists use the same data block, so an equal but
        // rebuilt list would fail. This pins that no copy is made when there is nothing to
        // correct.
        QVERIFY(produitsAvecStockEnAttente({}, produits).isSharedWith(produits));
        // A reception of 0 changes nothing either.
        const QList<PendingOperation> zero { operation("SUPPLIER_ORDER_PARTIAL", R"({"stockDelta":{"a":0}})") };
        QVERIFY(produitsAvecStockEnAttente(zero, produits).isSharedWith(produits));
        const QList<StockBatch> lots { lot("l1", 3, std::nullopt) };
        // The batch belongs to "yaourt", the default of lot(), so a sale of "autre" leaves the
        // list as it was.
        QVERIFY(lotsAvecStockEnAttente({ vente(R"([{"productId":"autre","quantity":3}])") }, lots).isSharedWith(lots));
    }

    void composedProductLosesPartsByQuantityPerUnit()
    {
        // Two menus take 2 x 1 from m1 and 2 x 2 from m2, leaving 8 and 6. The second sale names a
        // part, so it takes one m2 alone: 8 and 5.
        const QList<PendingOperation> ventes { vente(R"([{"productId":"menu","quantity":2}])"),
            vente(R"([{"productId":"menu","partId":"m2","quantity":1}])") };
        const Product p = produitsAvecStockEnAttente(ventes, { compose() }).first();
        QCOMPARE(p.parts.at(0).currentStock, 8.0);
        QCOMPARE(p.parts.at(1).currentStock, 5.0);

        // The same sales applied to a bare list of parts must give the same stock, or a screen
        // showing parts would disagree with one showing the product.
        const QList<ProductPart> seuls = morceauxAvecStockEnAttente(ventes, compose().parts);
        QCOMPARE(seuls.at(0).currentStock, 8.0);
        QCOMPARE(seuls.at(1).currentStock, 5.0);

        // An entry of complete units brings back one set of parts each.
        const Product entree = produitsAvecStockEnAttente(
            { mouvement(R"({"productId":"menu","kind":"ENTRY","quantity":1})") }, { compose() })
                                   .first();
        // One menu entered brings 1 x 2 of m2: 10 + 2 = 12.
        QCOMPARE(entree.parts.at(1).currentStock, 12.0);
    }

    void variantLineChangesOnlyTheVariantStock()
    {
        const QList<PendingOperation> ventes { vente(R"([{"productId":"t","variantId":"v1","quantity":2}])") };
        // One product has no variant total and the other has 9. The first must come back equal to
        // what went in, since there is no total to lower. The second goes to 9 - 4 = 5 while its
        // own currentStock stays at 0.
        Product sansTotal = produit("t", 0);
        sansTotal.variantAxis1Label = QStringLiteral("Taille");
        Product avecTotal = sansTotal;
        avecTotal.id = QStringLiteral("u");
        avecTotal.variantStock = 9;
        const QList<PendingOperation> deux { ventes.first(),
            vente(R"([{"productId":"u","variantId":"v9","quantity":4}])") };
        const QList<Product> out = produitsAvecStockEnAttente(deux, { sansTotal, avecTotal });
        QCOMPARE(out.at(0), sansTotal);
        QCOMPARE(out.at(1).variantStock, 5.0);
        QCOMPARE(out.at(1).variantCount, 0);
        QCOMPARE(out.at(1).currentStock, 0.0);

        ProductVariant v1;
        v1.id = QStringLiteral("v1");
        v1.productId = QStringLiteral("t");
        v1.currentStock = 6;
        // The variant itself carries the stock here: 6 - 2 = 4.
        QCOMPARE(variantsAvecStockEnAttente(ventes, { v1 }).first().currentStock, 4.0);
        // Nor does a variant line touch the product's parts.
        QCOMPARE(morceauxAvecStockEnAttente(ventes, { morceau("m", "t", 3, 1) }).first().currentStock, 3.0);
    }

    void batchesAreTakenFirstExpiredFirstOut_data()
    {
        QTest::addColumn<double>("vendu");
        QTest::addColumn<QList<double>>("restes");
        // The batch "mars" expires before "mai", so it gives the 4 and keeps 1. The result stays
        // in the order of the input, not in order of expiry.
        QTest::newRow("four") << 4.0 << QList<double> { 3, 1, 10 };
        // The dated batches hold 3 + 5 = 8 against 20 sold. They stop at 0 and the excess is not
        // carried into a negative batch.
        QTest::newRow("beyond every batch") << 20.0 << QList<double> { 0, 0, 0 };
    }
    void batchesAreTakenFirstExpiredFirstOut()
    {
        QFETCH(double, vendu);
        QFETCH(QList<double>, restes);
        // The undated batch is emptied for the larger sale, so the dated ones are then the only
        // stock. "autre" has the earliest expiry of the four but belongs to another product, and
        // must keep its 7.
        const QList<StockBatch> lots { lot("mai", 3, QDate(2026, 5, 1)), lot("mars", 5, QDate(2026, 3, 1)),
            lot("sans", vendu > 10 ? 0 : 10, std::nullopt), lot("autre", 7, QDate(2026, 1, 1), "lait") };
        const QByteArray items = QByteArray(R"([{"productId":"yaourt","quantity":)") + QByteArray::number(vendu) + "}]";
        QList<double> attendu = restes;
        attendu << 7;
        QCOMPARE(quantites(lotsAvecStockEnAttente({ vente(items.constData()) }, lots)), attendu);
    }

    // What the stock reads of an unsent row is read past the rest of it: the shapes it skips are skipped, and a
    // row whose effect cannot be read at all is passed over alone. The sale of one unit after it always counts.
    void damagedRowsCostOnlyThemselves_data()
    {
        // Expected values include the sale of one that follows: 9 means the damaged row had no
        // effect, 7 that its quantity of 2 was still counted.
        QTest::addColumn<PendingOperation>("damaged");
        QTest::addColumn<double>("expected");
        QTest::newRow("sale, quantity as a word") << vente(R"([{"productId":"a","quantity":"deux"}])") << 9.0;
        // A sale accepts a number written as text: 10 - 3 - 1 = 6. A movement does not, as the row
        // with "15000" further down shows.
        QTest::newRow("sale, quantity as a number's text") << vente(R"([{"productId":"a","quantity":"3"}])") << 6.0;
        QTest::newRow("sale, quantity null") << vente(R"([{"productId":"a","quantity":null}])") << 9.0;
        QTest::newRow("sale, items not a list") << operation("SALE_CREATED", R"({"items":{"productId":"a"}})") << 9.0;
        QTest::newRow("sale, an item not an object") << vente(R"([7, {"productId":"a","quantity":2}])") << 7.0;
        QTest::newRow("sale, serial numbers not a list")
            << vente(R"([{"productId":"a","quantity":2,"serialNumbers":"s1"}])") << 7.0;
        QTest::newRow("sale, a payment unreadable")
            << operation("SALE_CREATED", R"({"items":[{"productId":"a","quantity":2}],"payments":"x"})") << 7.0;
        QTest::newRow("reception, delta not an object")
            << operation("SUPPLIER_ORDER_PARTIAL", R"({"stockDelta":"x"})") << 9.0;
        QTest::newRow("reception, a delta null")
            << operation("SUPPLIER_ORDER_PARTIAL", R"({"stockDelta":{"a":null,"b":2}})") << 9.0;
        QTest::newRow("reception, a delta as a word")
            << operation("SUPPLIER_ORDER_PARTIAL", R"({"stockDelta":{"a":"x"}})") << 9.0;
        QTest::newRow("movement, quantity as a word")
            << mouvement(R"({"productId":"a","kind":"ENTRY","quantity":"x"})") << 9.0;
        // An unreadable list is not an inventory of nothing: that would set the stock to 0 and
        // leave -1 after the sale.
        QTest::newRow("movement, serial numbers not a list")
            << mouvement(R"({"productId":"a","kind":"SERIAL_INVENTORY","serialNumbers":"s1"})") << 9.0;
        // What its own sending refuses as unreadable moves no stock: it will never reach the server as it is.
        QTest::newRow("movement, note as a number")
            << mouvement(R"({"productId":"a","kind":"ENTRY","quantity":5,"note":12})") << 9.0;
        QTest::newRow("movement, quantity as a number's text")
            << mouvement(R"({"productId":"a","kind":"ENTRY","quantity":"15000"})") << 9.0;
        // Without a kind the 5 is not taken for an entry, which would have given 10 + 5 - 1 = 14.
        QTest::newRow("movement, kind stored null")
            << mouvement(R"({"productId":"a","kind":null,"quantity":5})") << 9.0;
    }
    void damagedRowsCostOnlyThemselves()
    {
        QFETCH(PendingOperation, damaged);
        QFETCH(double, expected);
        // The damaged row comes first on purpose: if reading it stopped the whole pass, the sale
        // after it would be lost and "a" would stay at 10.
        const QList<PendingOperation> operations { damaged, vente(R"([{"productId":"a","quantity":1}])") };
        const QList<Product> out = produitsAvecStockEnAttente(operations, { produit("a", 10), produit("b", 1) });
        QCOMPARE(out.at(0).currentStock, expected);
    }

    void touchedProductsOfTheGestures()
    {
        // A productId that is not text, such as 7, names no product and adds nothing to the set.
        const QList<PendingOperation> ops { vente(R"([{"productId":"a","quantity":1}, {"productId":7}])"),
            mouvement(R"({"productId":"b","kind":"EXIT","quantity":1})"),
            operation("SUPPLIER_ORDER_PARTIAL", R"({"stockDelta":{"c":1,"d":0}})") };
        // A product listed in a reception with nothing received yet has its gesture waiting too.
        QCOMPARE(produitsTouchesParLesGestes(ops), (QSet<QString> { "a", "b", "c", "d" }));
    }
};

QUARNET_GUILESS_TEST(TestPendingStock)

} // namespace tst_pending_stock

#include "tst_pending_stock.moc"
