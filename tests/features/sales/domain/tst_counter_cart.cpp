/*
 * Drives a CounterCart through gestures such as adding, stepping a quantity, discounting and
 * freezing, then reads back its lines, stock answers and totals. Small builders make products,
 * parts and variants with chosen prices and stocks, and panierAvec puts a catalogue into a fresh
 * cart, so the cases share no cart. Two cases run over rows: the quantity one fills its own table,
 * the discount one takes DiscountCase's. The same lines and discount also go to a HeldCart and a
 * ReceiptData, whose totals must equal the cart's. The freeze case depends on its order of calls,
 * since each step starts from the lines the previous one left.
 */
#include "core/formatting/money_format.h"
#include "discount_case.h"
#include "features/printing/domain/receipt_text.h"
#include "features/sales/domain/counter_cart.h"
#include "features/sales/domain/held_cart.h"
#include "produit_de_test.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QTest>

namespace tst_counter_cart {

namespace {

// The sale price is written over what the shared builder set, so a case can choose it, including 0
// for a service that is priced when it is added.
Product produit(const QString& id, double price, double stock)
{
    Product product = produitDeTest(id, stock, 0);
    product.salePrice = price;
    return product;
}

// The id doubles as the label, which is why a line for part "a" is expected to have the partLabel
// "a".
ProductPart morceau(const QString& id, double perUnit, double stock)
{
    return morceauDeTest(id, id, perUnit, stock);
}

// The price of 5000 differs from the 4000 of the dress it is added with, so a line that took the
// product's price would show. The product id is fixed to "robe"; the stock cases put this variant
// on the product "riz" and still reach its stock through the id "v1".
ProductVariant variante(const QString& id, double stock)
{
    ProductVariant variant;
    variant.id = id;
    variant.productId = "robe";
    variant.axis1Value = "Rouge";
    variant.salePrice = 5000;
    variant.currentStock = stock;
    return variant;
}

// A composed product whose complete unit takes 2 of "a" and 1 of "b".
Product kit(double stockA = 10, double stockB = 3)
{
    // The product's own stock is 0, so complete units can only come from the parts: 10 of "a" at 2
    // each would make 5, 3 of "b" at 1 each make 3, and the smaller number, 3, is the limit.
    Product product = produit("kit", 1000, 0);
    product.composed = true;
    product.parts = { morceau("a", 2, stockA), morceau("b", 1, stockB) };
    return product;
}

// Each line's article and quantity, in order.
QStringList etat(const CounterCart& cart)
{
    // One string per line lets a whole cart be compared before and after a freeze in a single
    // check. The discount is not part of it.
    QStringList lines;
    for (const CartLine& line : cart.lines())
        lines << line.identity() + " × " + QString::number(line.quantity) + " à " + QString::number(line.unitPrice);
    return lines;
}

// A cart whose catalogue holds the given products.
CounterCart panierAvec(const QList<Product>& products)
{
    CounterCart cart;
    // A product missing from this catalogue can still be passed to add, as kit() is in
    // linesMergeByArticle.
    cart.setCatalogue(std::make_shared<const ProductList>(products));
    return cart;
}

} // namespace

// The counter's cart, driven without any application object: what the screen shows and forwards.
class TestCounterCart : public QObject
{
    Q_OBJECT
private slots:
    // The cart must work with no Qt application running. If one existed, this slot would fail and
    // Qt Test would run none of the cases.
    void initTestCase() { QVERIFY(!QCoreApplication::instance()); }

    void linesMergeByArticle()
    {
        const Product riz = produit("riz", 1000, 10);
        Product robe = produit("robe", 4000, 0);
        robe.variantAxis1Label = "Couleur";
        Product service = produit("coupe", 0, 0);
        service.isService = true;
        CounterCart cart = panierAvec({ riz, robe, service });
        cart.add(riz, 1);
        cart.add(riz, 1);
        cart.add(robe, 1, std::nullopt, variante("v1", 3));
        cart.add(robe, 1);
        cart.add(kit(), 2, morceau("a", 2, 10));
        cart.add(kit(), 1);
        cart.add(service, 1, std::nullopt, std::nullopt, 5000);
        cart.add(service, 1, std::nullopt, std::nullopt, 5000);
        QCOMPARE(cart.size(), 7);
        QCOMPARE(cart.lines()[0].quantity, 2.0);
        QCOMPARE(cart.lines()[1].unitPrice, 5000.0); // the variant's price
        QCOMPARE(cart.lines()[1].displayName(), QStringLiteral("Produit robe — Rouge"));
        QCOMPARE(cart.lines()[3].partLabel.value_or(QString()), QStringLiteral("a"));
        // Loose parts and complete units are counted apart: the 2 loose "a" do not raise the
        // complete count, and the 2 more that the complete kit uses do not turn the part count
        // into 4.
        QCOMPARE(cart.completeQuantityInCart("kit"), 1.0);
        QCOMPARE(cart.cartQuantitiesByPart("kit").value("a"), 2.0);
        QVERIFY(cart.lines()[5].freePrice);
        QVERIFY(cart.lines()[5].forfaitId != cart.lines()[6].forfaitId);

        Product phone = produit("tel", 90000, 2);
        phone.tracksSerialNumbers = true;
        // Both units go to one new line, so the size rises from 7 to 8 while the quantity reaches
        // 2, and the serial numbers remain readable as a set.
        cart.addSerialUnit(phone, "IMEI-1");
        cart.addSerialUnit(phone, "IMEI-2");
        QCOMPARE(cart.size(), 8);
        QCOMPARE(cart.lines().last().quantity, 2.0);
        QCOMPARE(cart.serialNumbersInCart("tel"), (QSet<QString> { "IMEI-1", "IMEI-2" }));

        QVERIFY(cart.setFreePrice(cart.lines()[6].identity(), 7500));
        QCOMPARE(cart.lines()[6].unitPrice, 7500.0);
        QCOMPARE(cart.lines()[5].unitPrice, 5000.0);
    }

    // An increase stops at the line's stock, give or take the tolerance; a decrease to 0 removes the line.
    void quantityChangesAgainstTheStock_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("quantity");
        const int changed = CounterCart::QuantityChange::changed;
        const int refused = CounterCart::QuantityChange::refused;
        const int removed = CounterCart::QuantityChange::removed;
        QTest::newRow("simple at its stock") << "simple" << 3.0 << 3.0 << 1.0 << refused << 3.0;
        QTest::newRow("simple reaching 2.5 of 2.5") << "simple" << 2.5 << 1.5 << 1.0 << changed << 2.5;
        QTest::newRow("simple 3 beyond 2.5") << "simple" << 2.5 << 2.0 << 1.0 << refused << 2.0;
        // Reaching 3 exceeds 2.99995 by 0.00005, which is let through, and 2.9998 by 0.0002, which
        // is refused in the next row. An accepted change keeps the full 3 and is not cut down to
        // the stock.
        QTest::newRow("simple within the tolerance") << "simple" << 2.99995 << 2.0 << 1.0 << changed << 3.0;
        QTest::newRow("simple just beyond the tolerance") << "simple" << 2.9998 << 2.0 << 1.0 << refused << 2.0;
        // Stock limits increases alone: a line already at 5 over a stock of 1 may still go down to
        // 4.
        QTest::newRow("decrease above the stock") << "simple" << 1.0 << 5.0 << -1.0 << changed << 4.0;
        QTest::newRow("1 minus 1") << "simple" << 3.0 << 1.0 << -1.0 << removed << 0.0;
        // The step is larger than the quantity, so the line goes away instead of standing at -0.5.
        QTest::newRow("0.5 minus 1") << "simple" << 3.0 << 0.5 << -1.0 << removed << 0.0;
        QTest::newRow("service") << "service" << 0.0 << 10.0 << 1.0 << changed << 11.0;
        // The question mark makes the test skip rememberVariantStock, so the cart has no reading
        // for "v1" and lets the increase pass, although the variant object itself says 0.
        QTest::newRow("variant never read") << "variant?" << 0.0 << 2.0 << 1.0 << changed << 3.0;
        QTest::newRow("variant at its stock") << "variant" << 2.0 << 2.0 << 1.0 << refused << 2.0;
        // A loose part is held to its own remembered stock of 4 pieces, not to the 2 complete
        // units those pieces would serve.
        QTest::newRow("part at its stock") << "part" << 4.0 << 4.0 << 1.0 << refused << 4.0;
        // This kind uses kit() and ignores the stock column; the limit of 3 comes from the parts.
        QTest::newRow("complete units 2 to 3") << "composed" << 0.0 << 2.0 << 1.0 << changed << 3.0;
        QTest::newRow("complete units 3 to 4") << "composed" << 0.0 << 3.0 << 1.0 << refused << 3.0;
    }
    void quantityChangesAgainstTheStock()
    {
        QFETCH(QString, kind);
        QFETCH(double, stock);
        QFETCH(double, start);
        QFETCH(double, change);
        Product product = kind == "composed" ? kit() : produit("riz", 1000, stock);
        product.isService = kind == "service";
        CounterCart cart = panierAvec({ product });
        if (kind.startsWith("variant")) {
            if (kind == "variant")
                cart.rememberVariantStock("v1", stock);
            cart.add(product, start, std::nullopt, variante("v1", stock));
        } else if (kind == "part") {
            cart.rememberPartStock("a", stock);
            cart.add(product, start, morceau("a", 2, stock));
        } else {
            cart.add(product, start);
        }
        const CounterCart::QuantityChange result = cart.changeQuantity(0, change);
        QFETCH(int, outcome);
        QFETCH(double, quantity);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(cart.isEmpty(), outcome == CounterCart::QuantityChange::removed);
        // A removed line leaves nothing to index, so the quantity column is not read for those
        // rows.
        if (!cart.isEmpty())
            QCOMPARE(cart.lines()[0].quantity, quantity);
        // The fallbacks differ, -1 and -2, so two missing values cannot pass as equal: a refusal
        // has to state the stock available.
        if (outcome == CounterCart::QuantityChange::refused)
            QCOMPARE(result.available.value_or(-1), cart.availableStockFor(cart.lines()[0]).value_or(-2));
        // The cart holds one line at most here, so index 3 points at nothing and must be ignored,
        // not read past the list.
        QCOMPARE(int(cart.changeQuantity(3, 1).outcome), int(CounterCart::QuantityChange::ignored));
    }

    void completeUnitsLeftOfAComposedProduct()
    {
        CounterCart cart = panierAvec({ kit() });
        QCOMPARE(cart.completeStockRestant(kit()), 3.0);
        cart.add(kit(), 2);
        // What is left counts the cart, 3 - 2 = 1, while the stock available for a line does not
        // subtract the line's own quantity and stays at 3.
        QCOMPARE(cart.completeStockRestant(kit()), 1.0);
        QCOMPARE(cart.availableStockFor(cart.lines()[0]).value_or(-1), 3.0);
        // The part memory, once read, wins over the product's own copy of the part.
        cart.rememberPartStock("b", 2);
        // With "b" at 2 the parts make 2 units, both already in the cart. Those units also take 2
        // × 2 = 4 of the 10 "a", which leaves 6 to sell loose.
        QCOMPARE(cart.completeStockRestant(kit()), 0.0);
        QCOMPARE(cart.stockLeft(kit(), morceau("a", 2, 10)), 6.0);

        // Three products that cannot be assembled, each asked of an empty cart: one with an
        // inactive part, one with a part needing 0 per unit, and one with no parts. The answer is
        // 0 each time; dividing a stock by that 0 would give no usable count.
        Product inactive = kit();
        inactive.parts[1].active = false;
        QCOMPARE(panierAvec({}).completeStockRestant(inactive), 0.0);
        Product none = kit();
        none.parts[0].quantityPerUnit = 0;
        QCOMPARE(panierAvec({}).completeStockRestant(none), 0.0);
        QCOMPARE(panierAvec({}).completeStockRestant(produit("vide", 0, 0)), 0.0);
    }

    // What the counter shows, what the held cart keeps and what the sale carries, from one arithmetic.
    void discountWithinItsBounds_data() { DiscountCase::table(); }
    void discountWithinItsBounds()
    {
        const DiscountCase c = DiscountCase::row();
        // One unit priced at the table's subtotal gives the cart exactly the amount the expected
        // discounts were worked out for.
        const Product riz = produit("riz", DiscountCase::subtotal, 10);
        CounterCart cart = panierAvec({ riz });
        cart.add(riz, 1);
        cart.setDiscountType(c.type);
        cart.setDiscountText(c.typed);
        QCOMPARE(cart.subtotal(), DiscountCase::subtotal);
        QCOMPARE(cart.discountAmount(), c.discount);
        QCOMPARE(cart.total(), c.total());
        // The sale carries the typed number unbounded; the server is sent it within its bounds.
        const std::optional<SaleDiscount> carried = cart.saleDiscount();
        QCOMPARE(carried.has_value(), c.carried());
        if (carried) {
            QCOMPARE(carried->value, c.value);
            QCOMPARE(boundedDiscountValue(carried->type, carried->value, cart.subtotal()), c.sent);
        }

        // The held cart is given lines and discount settings but no amounts, so it has to arrive
        // at the same discount and total itself.
        HeldCart held;
        held.lines = cart.lines();
        held.discountType = cart.discountType();
        held.discountValue = cart.discountValue();
        QCOMPARE(held.discountAmount(), c.discount);
        QCOMPARE(held.total(), cart.total());
    }

    void totalsAreWhatTheReceiptPrints()
    {
        Product riz = produit("riz", 1000, 50);
        riz.wholesalePrice = 800;
        riz.wholesaleMinQuantity = 10;
        Product coupe = produit("coupe", 0, 0);
        coupe.isService = true;
        CounterCart cart = panierAvec({ riz, coupe });
        // Ten units just reach the wholesale minimum of 10, so the rice counts 10 × 800 = 8000 and
        // the service brings the subtotal to 10500.5. At the normal price it would be 12500.5.
        cart.add(riz, 10);
        cart.add(coupe, 1, std::nullopt, std::nullopt, 2500.5);
        cart.setDiscountType("PERCENTAGE");
        cart.setDiscountText("7,5");
        QCOMPARE(cart.subtotal(), 10500.5);
        QVERIFY(cart.lines()[0].isAtWholesaleRate());

        ReceiptData receipt;
        receipt.currency = "XAF";
        receipt.setCart(cart.lines(), cart.discountType(), cart.discountValue());
        const QString text = formatReceiptText(receipt);
        // Label, amount and line end are matched together below, so an amount followed by extra
        // digits cannot pass.
        const CartTotals totals = cart.totals();
        QVERIFY2(
            text.contains("Sous-total : " + formatMoneyForDocument(totals.subtotal, "XAF") + "\n"), qPrintable(text));
        QVERIFY2(text.contains("Remise (%) : -" + formatMoneyForDocument(totals.discountAmount, "XAF") + "\n"),
            qPrintable(text));
        QVERIFY2(text.contains("Total : " + formatMoneyForDocument(totals.total, "XAF") + "\n"), qPrintable(text));
        // Two different numbers may look alike once formatted, so the totals are compared as
        // numbers too.
        QCOMPARE(receipt.total, cart.total());
    }

    // While the payment screen is open nothing changes the lines; the recorded sale still empties them.
    void frozenCartKeepsItsLines()
    {
        const Product riz = produit("riz", 1000, 10);
        Product coupe = produit("coupe", 0, 0);
        coupe.isService = true;
        CounterCart cart = panierAvec({ riz, coupe });
        cart.add(riz, 2);
        cart.add(coupe, 1, std::nullopt, std::nullopt, 3000);
        // The removed line, 2 rice, is kept for the undo. The rice added next forms a new line
        // behind the service, so the cart is frozen with 1 service and then 1 rice.
        const std::optional<CartLine> removed = cart.removeAt(0);
        QVERIFY(removed);
        cart.add(riz, 1);
        const QStringList shown = etat(cart);
        cart.freeze();
        cart.add(riz, 1);
        cart.addSerialUnit(riz, "S-1");
        QCOMPARE(int(cart.changeQuantity(0, 1).outcome), int(CounterCart::QuantityChange::ignored));
        QVERIFY(!cart.removeAt(0));
        QVERIFY(!cart.restore(0, *removed)); // the undo of a removal made before paying
        QVERIFY(!cart.setFreePrice(cart.lines()[0].identity(), 1));
        // An empty replacement would wipe the cart, so the comparison after it covers this call
        // and all the refused gestures before it.
        cart.replace({}, "FIXED", "100");
        QCOMPARE(etat(cart), shown);
        cart.unfreeze();
        // Undone after the cart became shorter than its old place: the line comes back last.
        QVERIFY(cart.removeAt(1));
        // Index 5 lies beyond the one line left. The rice comes back with its former quantity of
        // 2, not the 1 that was just removed.
        QVERIFY(cart.restore(5, *removed));
        QCOMPARE(cart.lines().last().quantity, 2.0);
        cart.setDiscountType("FIXED");
        // clear has to get through a freeze, because a recorded sale empties the cart while it is
        // still frozen. It resets the discount as well, or the next customer would inherit it.
        cart.freeze();
        cart.clear();
        QVERIFY(cart.isEmpty());
        QCOMPARE(cart.discountType(), QStringLiteral("NONE"));
        QCOMPARE(cart.discountText(), QStringLiteral("0"));
    }
};

QUARNET_APPLESS_TEST(TestCounterCart)

} // namespace tst_counter_cart

#include "tst_counter_cart.moc"
