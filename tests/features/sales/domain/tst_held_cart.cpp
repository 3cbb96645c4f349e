/*
 * Checks how a held cart is priced, labelled, stored as a row and brought back against current
 * stock. ligne and panier build the small carts, and the slots share no state. The discount slot
 * takes its cases from DiscountCase. The revalidation slots hand revalidateHeldCartLines the
 * lines, the serial numbers still available and the ceilings per product and per variant, then
 * read both the surviving lines and the adjustments. plafondsDeStockPourReprise builds from
 * products the kind of ceilings those slots write by hand.
 */
#include "discount_case.h"
#include "features/sales/domain/held_cart.h"
#include "test_registry.h"

#include <QTest>

namespace tst_held_cart {

namespace {

// "p1" alone gets a name of its own; other products are named by their identifier, which is why an
// adjustment further down is labelled "p2 — Rouge".
CartLine ligne(const QString& productId, double quantity, double price = 1000)
{
    CartLine line;
    line.productId = productId;
    line.productName = productId == "p1" ? QStringLiteral("Riz") : productId;
    line.unitPrice = price;
    line.currency = "XAF";
    line.quantity = quantity;
    return line;
}

HeldCart panier(const QString& type, double value)
{
    HeldCart cart;
    cart.lines = { ligne("p1", 3) };
    cart.discountType = type;
    cart.discountValue = value;
    return cart;
}

} // namespace

class TestHeldCart : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test fills the table from the _data slot, then runs the slot of the same name once per
    // row.
    void discountIsBoundedBySubtotal_data() { DiscountCase::table(); }
    void discountIsBoundedBySubtotal()
    {
        const DiscountCase c = DiscountCase::row();
        const HeldCart cart = panier(c.type, c.value);
        // panier holds three p1 at 1000, so the shared subtotal has to stay at 3000 for the two to
        // agree.
        QCOMPARE(cart.subtotal(), DiscountCase::subtotal);
        QCOMPARE(cart.discountAmount(), c.discount);
        QCOMPARE(cart.total(), c.total());
    }

    void rowRoundTripAndLabel()
    {
        HeldCart cart = panier("PERCENTAGE", 12.5);
        cart.id = "c1";
        cart.shopId = "shop-1";
        cart.heldAt = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
        // panier sets no label, so the name falls back on the time in heldAt; a label that is set
        // wins and loses its outer spaces.
        QCOMPARE(cart.displayLabel(), QStringLiteral("Panier de 09h05"));
        cart.label = "  Table 4 ";
        QCOMPARE(cart.displayLabel(), QStringLiteral("Table 4"));
        const HeldCart back = HeldCart::fromRow(cart.toRow());
        QCOMPARE(back.lines.size(), 1);
        QCOMPARE(back.lines.first().quantity, 3.0);
        QCOMPARE(back.discountValue, 12.5);
        QCOMPARE(back.heldAt, cart.heldAt);
        // lines_json must hold an array: valid JSON of another shape is refused. The same row,
        // given an empty array and stripped of discount_type, is readable and falls back on NONE.
        QVariantMap broken = cart.toRow();
        broken["lines_json"] = "{\"not\":\"an array\"}";
        QVERIFY_THROWS_EXCEPTION(std::exception, HeldCart::fromRow(broken));
        broken.remove("discount_type");
        broken["lines_json"] = "[]";
        QCOMPARE(HeldCart::fromRow(broken).discountType, QStringLiteral("NONE"));
    }

    void linesOfOneArticleShareItsStock()
    {
        CartLine part = ligne("p1", 5);
        part.partId = "part-1";
        CartLine variant = ligne("p2", 2);
        variant.variantId = "v1";
        variant.variantLabel = "Rouge";
        // p1 has 5 in stock: the first line takes 3, which leaves 2 for the line asking for 4. A
        // stock of -1 for v1 counts as none, so that line is dropped: five lines go in, four come
        // back, and p3 moves up to index 3.
        const HeldCartRevalidation checked
            = revalidateHeldCartLines({ ligne("p1", 3), ligne("p1", 4), part, variant, ligne("p3", 2.00005) }, {},
                { { "p1", 5 }, { "p3", 2 } }, { { "v1", -1 } });
        QCOMPARE(checked.lines.size(), 4);
        QCOMPARE(checked.lines[0].quantity, 3.0);
        QCOMPARE(checked.lines[1].quantity, 2.0);
        QCOMPARE(checked.lines[2].partId.value_or(QString()), QStringLiteral("part-1")); // a part is never reduced
        QCOMPARE(checked.lines[2].quantity, 5.0);
        QCOMPARE(checked.lines[3].quantity, 2.00005); // within the tolerance
        QCOMPARE(checked.adjustments.size(), 2);
        QCOMPARE(checked.adjustments[0].label, QStringLiteral("Riz"));
        QCOMPARE(checked.adjustments[0].heldQuantity, 4.0);
        QCOMPARE(checked.adjustments[0].keptQuantity, 2.0);
        QCOMPARE(checked.adjustments[1].label, QStringLiteral("p2 — Rouge"));
        QCOMPARE(checked.adjustments[1].keptQuantity, 0.0);
    }

    void serialNumbersStillAvailable()
    {
        CartLine phones = ligne("p9", 2);
        phones.serialNumbers = { "IMEI-1", "IMEI-2" };
        const QSet<QString> one { "IMEI-2" };
        // The quantity follows the serial numbers kept: one of two still available gives 1, none
        // drops the line and reports 0 kept, and both leave nothing to adjust.
        HeldCartRevalidation checked = revalidateHeldCartLines({ phones }, one, {}, {});
        QCOMPARE(checked.lines.size(), 1);
        QCOMPARE(checked.lines.first().serialNumbers, QStringList { "IMEI-2" });
        QCOMPARE(checked.lines.first().quantity, 1.0);
        checked = revalidateHeldCartLines({ phones }, QSet<QString> {}, {}, {});
        QVERIFY(checked.lines.isEmpty());
        QCOMPARE(checked.adjustments.first().keptQuantity, 0.0);
        checked = revalidateHeldCartLines({ phones }, QSet<QString> { "IMEI-1", "IMEI-2" }, {}, {});
        QVERIFY(checked.adjustments.isEmpty());
    }

    void ceilingsOnlyForSimpleProducts()
    {
        Product simple;
        simple.id = "a";
        simple.currentStock = 4;
        // The copies keep the stock of 4 and differ from the simple product by one trait besides
        // the id, so a missing ceiling can only come from that trait. They get no entry at all,
        // not a ceiling of 0.
        Product service = simple;
        service.id = "b";
        service.isService = true;
        Product composed = simple;
        composed.id = "c";
        composed.composed = true;
        Product withVariants = simple;
        withVariants.id = "d";
        withVariants.variantAxis1Label = "Taille";
        const QHash<QString, double> ceilings = plafondsDeStockPourReprise({ simple, service, composed, withVariants });
        QCOMPARE(ceilings, (QHash<QString, double> { { "a", 4 } }));
        // A whole discount is written with one decimal, but zero stays a bare "0".
        QCOMPARE(texteDeRemiseReprise(10), QStringLiteral("10.0"));
        QCOMPARE(texteDeRemiseReprise(12.5), QStringLiteral("12.5"));
        QCOMPARE(texteDeRemiseReprise(0), QStringLiteral("0"));
    }
};

QUARNET_GUILESS_TEST(TestHeldCart)

} // namespace tst_held_cart

#include "tst_held_cart.moc"
