/*
 * Checks how much of a sale can still come back and what is refunded for it. Short texts are
 * parsed into sale lines and earlier returns, which lignesRapportables sets against each other;
 * CustomerReturn then takes steps on the lines and gives amounts, items and possible outcomes.
 * Steps stop at what earlier returns left, and amounts follow the sale's discount. Each case
 * builds its own Sale, so no state is shared.
 */
#include "features/sales/domain/customer_return.h"
#include "test_registry.h"

#include <QTest>

namespace tst_customer_return {

namespace {

// "p1:3@500" is 3 of product p1 at 500; "p1/v2" names variant v2 of p1, "p1#a" its part a.
SaleLineItem ligne(const QString& text)
{
    // Traced on "p1/v2:2@500": the name before the colon is "p1/v2", which splits into product p1
    // and variant v2; then 2 is read before the @ and 500 after it.
    SaleLineItem line;
    const QString name = text.section(':', 0, 0);
    const QStringList article = name.section('#', 0, 0).split('/');
    line.productId = article.first();
    if (article.size() > 1)
        line.variantId = article.at(1);
    if (name.contains('#'))
        line.partId = name.section('#', 1);
    // An earlier return such as "p1:1" has no @, so the quantity is everything after the colon and
    // the price reads as 0, which vente does not use for returns.
    line.quantity = text.section(':', 1).section('@', 0, 0).toDouble();
    line.unitPrice = text.section('@', 1).toDouble();
    return line;
}

// The sale's lines, and each earlier return's items ("p1:1" is one unit of p1 back).
Sale vente(const QStringList& lines, const QStringList& returned = {}, double subtotal = 0, double total = 0)
{
    Sale sale;
    for (const QString& text : lines)
        sale.items.append(ligne(text));
    // Each text becomes a return of its own with a single item, so "p1:2" and "p1:1" check that
    // separate returns add up.
    for (const QString& text : returned) {
        const SaleLineItem back = ligne(text);
        sale.returns.append({ ReturnOutcome::refund, 0, {}, {},
            { ReturnedItem { back.productId, back.variantId, back.partId, back.quantity, false } } });
    }
    // Both amounts are taken as given and not summed from the lines, so a case can set any
    // discount ratio, or none with 0.
    sale.subtotal = subtotal;
    sale.totalAmount = total;
    return sale;
}

} // namespace

class TestCustomerReturn : public QObject
{
    Q_OBJECT
private slots:
    void earlierReturnsAreSharedOverTheArticlesLinesInOrder_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("returned");
        QTest::addColumn<QStringList>("returnable"); // "line index: already back / left"
        QTest::newRow("never returned") << QStringList { "p1:3@500" } << QStringList {} << QStringList { "0: 0/3" };
        QTest::newRow("one of three back")
            << QStringList { "p1:3@500" } << QStringList { "p1:1" } << QStringList { "0: 1/2" };
        // A line with nothing left is not listed, and the other one keeps its index in the sale,
        // hence 1 and not 0.
        QTest::newRow("all back") << QStringList { "p1:3@500", "p2:1@100" } << QStringList { "p1:2", "p1:1" }
                                  << QStringList { "1: 0/1" };
        QTest::newRow("two lines of one article")
            << QStringList { "p1:2@500", "p1:3@500" } << QStringList { "p1:3" } << QStringList { "1: 1/2" };
        // The 3 units in excess are dropped; the line does not show up with -3 left.
        QTest::newRow("more back than sold") << QStringList { "p1:2@500" } << QStringList { "p1:5" } << QStringList {};
        QTest::newRow("another variant") << QStringList { "p1/v1:2@500", "p1/v2:2@500" } << QStringList { "p1/v2:1" }
                                         << QStringList { "0: 0/2", "1: 1/1" };
        QTest::newRow("fractional") << QStringList { "p2:2.5@800" } << QStringList { "p2:1" }
                                    << QStringList { "0: 1/1.5" };
        QTest::newRow("two parts of one product") << QStringList { "p1#a:2@500", "p1#b:2@300" }
                                                  << QStringList { "p1#a:1" } << QStringList { "0: 1/1", "1: 0/2" };
        // The second part back: a return matched by its product alone would land on the first part's line.
        QTest::newRow("the second part of one product") << QStringList { "p1#a:2@500",
            "p1#b:2@300" } << QStringList { "p1#b:1" } << QStringList { "0: 0/2", "1: 1/1" };
        // In binary floating point 0.3 + 0.3 + 0.3 falls just short of 0.9, so an exact comparison
        // would keep offering a tiny remainder.
        QTest::newRow("fractional, back in pieces")
            << QStringList { "p2:0.9@800" } << QStringList { "p2:0.3", "p2:0.3", "p2:0.3" } << QStringList {};
        QTest::newRow("fractional, all but a piece")
            << QStringList { "p2:0.9@800" } << QStringList { "p2:0.3", "p2:0.3" } << QStringList { "0: 0.6/0.3" };
    }
    void earlierReturnsAreSharedOverTheArticlesLinesInOrder()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, returned);
        QStringList shown;
        // QString::number prints six significant digits by default, which keeps rounding noise out
        // of texts such as "0: 0.6/0.3".
        for (const LigneRapportable& line : lignesRapportables(vente(lines, returned)))
            shown << QString::number(line.index) + ": " + QString::number(line.dejaRapporte) + '/'
                    + QString::number(line.restant);
        QTEST(shown, "returnable");
    }

    void theRefundBearsItsShareOfTheSalesDiscount_data()
    {
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("amount");
        // The line's 5000 is scaled by total over subtotal: 5000 × 9000 / 10000 = 4500.
        QTest::newRow("a tenth off") << 10000.0 << 9000.0 << 4500.0;
        QTest::newRow("no discount") << 10000.0 << 10000.0 << 5000.0;
        // A subtotal of 0 allows no ratio, so the line is refunded at its full price.
        QTest::newRow("no subtotal") << 0.0 << 9000.0 << 5000.0;
        QTest::newRow("everything off") << 10000.0 << 0.0 << 0.0;
    }
    void theRefundBearsItsShareOfTheSalesDiscount()
    {
        QFETCH(double, subtotal);
        QFETCH(double, total);
        CustomerReturn back(vente({ "p1:1@5000", "p2:1@5000" }, {}, subtotal, total));
        QVERIFY(back.step(0, 1));
        QTEST(back.lineAmount(0), "amount");
        QTEST(back.amount(), "amount");
        QCOMPARE(back.lineAmount(1), 0.0);
        // The two lines have the same price, so choosing both doubles the refund; in the first row
        // that is 9000, the whole total paid.
        back.step(1, 1);
        QCOMPARE(back.amount(), 2 * back.lineAmount(0));
    }

    void stepsStopAtWhatIsLeftAndOnlyChosenLinesAreSent()
    {
        // Earlier returns leave 2 of the 3 p1 and none of p3, while p2 still has its full 2.5.
        CustomerReturn back(vente({ "p1:3@500", "p2:2.5@800", "p3:1@100" }, { "p1:1", "p3:1" }));
        QVERIFY(!back.step(2, 1)); // all of p3 already came back
        QVERIFY(!back.canIncrease(2));
        // Four steps of 1 give 1, 2, 2.5 and 2.5, since the step that would pass the limit stops
        // on it. The step down then takes a full 1 and lands on 1.5.
        for (int i = 0; i < 4; ++i)
            back.step(1, 1);
        QCOMPARE(back.chosen(1), 2.5);
        QVERIFY(!back.canIncrease(1));
        back.step(1, -1);
        QCOMPARE(back.chosen(1), 1.5);
        back.step(0, 1);
        back.step(0, 1);
        back.step(0, 1);
        QCOMPARE(back.chosen(0), 2.0);

        // Sent in the order first changed; a damaged flag waits hidden while its line is back at 0.
        back.setDamaged(0, true);
        back.step(0, -1);
        back.step(0, -1);
        QVERIFY(!back.canDecrease(0));
        QCOMPARE(back.returnedItems().size(), 1);
        QCOMPARE(back.returnedItems().first().productId, QString("p2"));
        QVERIFY(!back.returnedItems().first().damaged);
        back.step(0, 1);
        const QList<ReturnedItem> items = back.returnedItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).productId, QString("p2"));
        QCOMPARE(items.at(1).productId, QString("p1"));
        QCOMPARE(items.at(1).quantity, 1.0);
        QVERIFY(items.at(1).damaged);
    }

    void creditIsOfferedOnlyWhileTheCustomerOwes()
    {
        Sale sale = vente({ "p1:1@500" });
        QCOMPARE(CustomerReturn(sale).possibleOutcomes(),
            (QList<ReturnOutcome> { ReturnOutcome::refund, ReturnOutcome::exchange }));
        // Any position change in the list would fail too, as whole lists are compared: the 100
        // still owed puts credit between refund and exchange.
        sale.amountDue = 100;
        QCOMPARE(CustomerReturn(sale).possibleOutcomes(),
            (QList<ReturnOutcome> { ReturnOutcome::refund, ReturnOutcome::credit, ReturnOutcome::exchange }));
    }
};

QUARNET_GUILESS_TEST(TestCustomerReturn)

} // namespace tst_customer_return

#include "tst_customer_return.moc"
