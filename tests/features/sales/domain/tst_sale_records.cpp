/*
 * Checks the records around a sale: cart lines with their price, identity and JSON, the grouping
 * of lines by category, the sale as read from the server, and the check of a customer's credit
 * limit. article is the base cart line and inCategory varies it; json turns a literal into the
 * object that the fromJson methods take. The slots are independent, and many go from JSON to
 * record and back to show which keys are optional, which get a default and which are refused.
 */
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/credit_limit_check.h"
#include "features/sales/domain/sale.h"
#include "features/sales/domain/seller.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_sale_records {

namespace {

// Both wholesale values are optional, so a line can be built with one, both or neither.
CartLine article(double price, double quantity, std::optional<double> wholesale = std::nullopt,
    std::optional<double> minimum = std::nullopt)
{
    CartLine line;
    line.productId = "p1";
    line.productName = "Riz";
    line.unitPrice = price;
    line.currency = "XAF";
    line.quantity = quantity;
    line.wholesaleUnitPrice = wholesale;
    line.wholesaleMinQuantity = minimum;
    return line;
}

CartLine inCategory(const std::optional<QString>& category, const QString& id)
{
    CartLine line = article(100, 1);
    line.productId = id;
    line.category = category;
    return line;
}

// Text that does not parse gives an empty object without any error, so a literal meant to show one
// faulty field has to be valid JSON.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Holds no discount, payment, item or flag; what a Sale shows for those is therefore its default.
const char* minimalSale = R"({"id":"s1","shopId":"b1","subtotal":1500,"totalAmount":1500,"currency":"XAF",
    "clientSaleId":"c1","createdAt":"2026-03-02T08:00:00Z"})";

} // namespace

class TestSaleRecords : public QObject
{
    Q_OBJECT
private slots:
    void wholesaleRate_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("wholesale");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("atWholesale");
        // The unit price is 1000 throughout. 9.5 is under the minimum of 10, so 9.5 × 1000 = 9500;
        // from 10 on, the line costs 10 × 800 = 8000.
        QTest::newRow("below the minimum") << 9.5 << 800.0 << 10.0 << 9500.0 << false;
        QTest::newRow("at the minimum") << 10.0 << 800.0 << 10.0 << 8000.0 << true;
        // Above the minimum, yet not at the wholesale rate: a wholesale price equal to the normal
        // one brings no reduction.
        QTest::newRow("same price") << 12.0 << 1000.0 << 10.0 << 12000.0 << false;
    }

    void wholesaleRate()
    {
        QFETCH(double, quantity);
        QFETCH(double, wholesale);
        QFETCH(double, minimum);
        QFETCH(double, total);
        QFETCH(bool, atWholesale);
        const CartLine line = article(1000, quantity, wholesale, minimum);
        QCOMPARE(line.lineTotal(), total);
        QCOMPARE(line.isAtWholesaleRate(), atWholesale);
        // One wholesale field alone never applies.
        QCOMPARE(article(1000, quantity, wholesale).lineTotal(), 1000 * quantity);
        QCOMPARE(article(1000, quantity, std::nullopt, minimum).lineTotal(), 1000 * quantity);
    }

    void identityNamesAndCopies()
    {
        CartLine line = article(1000, 2);
        // The identity keeps a place for each part even when empty, so that values in different
        // places cannot be confused: product first, variantId second, forfaitId last. The labels
        // set below do not enter it.
        QCOMPARE(line.identity(), "p1|||");
        QCOMPARE(line.displayName(), "Riz");
        line.partLabel = "Demi-sac";
        QCOMPARE(line.displayName(), "Riz — Demi-sac");
        // The part label is still set, but the variant label takes its place; the two are not
        // joined.
        line.variantLabel = "Parfumé";
        QCOMPARE(line.displayName(), "Riz — Parfumé");
        line.variantId = "v1";
        line.forfaitId = "f9";
        QCOMPARE(line.identity(), "p1|v1||f9");

        line.serialNumbers = { "A", "B" };
        // Adding a serial number raises the quantity with it, from 2 to 3, in a copy; the original
        // line keeps its 2.
        const CartLine more = line.withAdditionalSerialNumber("C");
        QCOMPARE(more.quantity, 3.0);
        QCOMPARE(more.serialNumbers, (QStringList { "A", "B", "C" }));
        QCOMPARE(line.quantity, 2.0);
        // An empty option leaves the field as it is; the third argument is the unit price.
        QCOMPARE(line.copyWith(std::nullopt, std::nullopt, 750.0).unitPrice, 750.0);
        QVERIFY(more.isSerialTracked());
    }

    void heldLineJson()
    {
        const CartLine plain = article(1000, 2, 800, 10);
        const QJsonObject written = plain.toJson();
        // An empty list, a false flag and an absent category are left out of the JSON, and reading
        // must restore them from the missing keys.
        QVERIFY(!written.contains("serialNumbers"));
        QVERIFY(!written.contains("freePrice"));
        QVERIFY(!written.contains("category"));
        const CartLine read = CartLine::fromJson(written);
        QCOMPARE(read.identity(), plain.identity());
        QVERIFY(read.serialNumbers.isEmpty());
        QVERIFY(!read.freePrice);
        QCOMPARE(*read.wholesaleMinQuantity, 10.0);

        CartLine forfait = article(2500, 1);
        forfait.freePrice = true;
        forfait.forfaitId = "f1";
        forfait.serialNumbers = { "X" };
        // Comparing the two JSON objects covers all the fields written at once, including those
        // not checked one by one.
        QCOMPARE(CartLine::fromJson(forfait.toJson()).toJson(), forfait.toJson());
        // These five keys are enough to read a line.
        QCOMPARE(CartLine::fromJson(
                     json(R"({"productId":"p","productName":"n","unitPrice":5,"currency":"XAF","quantity":3})"))
                     .quantity,
            3.0);
    }

    void heldLineRefusedWhenMalformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no product") << QByteArray(R"({"productName":"n","unitPrice":5,"currency":"XAF","quantity":1})");
        QTest::newRow("price as text") << QByteArray(
            R"({"productId":"p","productName":"n","unitPrice":"5","currency":"XAF","quantity":1})");
        // A single serial number of the wrong type refuses the whole line instead of being
        // skipped.
        QTest::newRow("serial not a text") << QByteArray(
            R"({"productId":"p","productName":"n","unitPrice":5,"currency":"XAF","quantity":1,"serialNumbers":[4]})");
    }

    void heldLineRefusedWhenMalformed()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(std::exception, CartLine::fromJson(json(text.constData())));
    }

    void groupsByCategory()
    {
        const QList<CartLineGroup> groups
            = groupCartLinesByCategory({ inCategory("Boissons", "a"), inCategory(std::nullopt, "b"),
                inCategory("Boissons", "c"), inCategory("   ", "d"), inCategory(" Boissons", "e") });
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].first, "Boissons");
        QCOMPARE(groups[0].second[1].productId, "c");
        QCOMPARE(groups[1].first, "Autres");
        QCOMPARE(groups[1].second.size(), 2);
        QCOMPARE(groups[2].first, " Boissons");
    }

    void saleDefaultsAndReading()
    {
        const Sale sale = Sale::fromJson(json(minimalSale));
        QCOMPARE(sale.discountType, "NONE");
        QCOMPARE(sale.discountAmount, 0.0);
        QVERIFY(sale.payments.isEmpty() && sale.items.isEmpty() && sale.returns.isEmpty());
        // Unlike the other flags, settled is true when the key is absent.
        QVERIFY(sale.settled);
        QVERIFY(!sale.overdue && !sale.cancelled && !sale.cancellable && !sale.returnable);
        QVERIFY(!sale.netTotalAmount && !sale.customerId);
        // The date is sent in UTC, as its Z says, and must come out in local time.
        QCOMPARE(sale.createdAt.timeSpec(), Qt::LocalTime);

        QJsonObject full = json(minimalSale);
        full.insert("returns",
            QJsonArray { QJsonObject { { "id", "r1" }, { "outcome", "REFUND" }, { "amount", 500 },
                             { "recordedAt", "2026-03-02T09:00:00Z" } },
                QJsonObject { { "id", "r2" }, { "outcome", "EXCHANGE" }, { "amount", 1 },
                    { "recordedAt", "2026-03-02T09:00:00Z" } } });
        full.insert("dueDate", "2026-04-01");
        const Sale read = Sale::fromJson(full);
        QCOMPARE(read.returns[0].outcome, ReturnOutcome::refund);
        QCOMPARE(read.returns[1].outcome, ReturnOutcome::exchange);
        QCOMPARE(read.dueDate->date(), QDate(2026, 4, 1));

        // Three kinds of damage: a required key removed, an optional date that is there but
        // unreadable, and a list element that is not an object. A null value in the table means
        // that the key is removed.
        for (const auto& [key, value] : { std::pair<QString, QJsonValue> { "clientSaleId", QJsonValue() },
                 std::pair<QString, QJsonValue> { "cancelledAt", "hier" },
                 std::pair<QString, QJsonValue> { "payments", QJsonArray { 3 } } }) {
            QJsonObject broken = json(minimalSale);
            if (value.isNull())
                broken.remove(key);
            else
                broken.insert(key, value);
            QVERIFY_THROWS_EXCEPTION(std::exception, Sale::fromJson(broken));
        }
    }

    void syncedLate_data()
    {
        QTest::addColumn<QJsonValue>("receivedAt");
        QTest::addColumn<bool>("late");
        // A null stands for no receivedAt key at all, which is not counted as late.
        QTest::newRow("never received") << QJsonValue() << false;
        // minimalSale was created at 08:00:00, so 08:05:00 is exactly 300 s later and still on
        // time; the next second is late.
        QTest::newRow("300 s") << QJsonValue("2026-03-02T08:05:00Z") << false;
        QTest::newRow("301 s") << QJsonValue("2026-03-02T08:05:01Z") << true;
    }

    void syncedLate()
    {
        QFETCH(QJsonValue, receivedAt);
        QFETCH(bool, late);
        QJsonObject object = json(minimalSale);
        if (!receivedAt.isNull())
            object.insert("receivedAt", receivedAt);
        QCOMPARE(Sale::fromJson(object).wasSyncedLate(), late);
    }

    void labelsSellersAndReturnedItems()
    {
        QCOMPARE(paymentMethodLabel("ORANGE_MONEY"), "Orange Money");
        // A code without a label is shown as it is, so an unknown payment method stays visible.
        QCOMPARE(paymentMethodLabel("CHEQUE"), "CHEQUE");
        QCOMPARE(salePaymentMethodLabels().size(), 5);
        // Order matters as well as content, since the lists are kept as pairs: CREDIT comes last
        // for a sale.
        QCOMPARE(salePaymentMethodLabels().last().first, "CREDIT");
        QCOMPARE(creditRepaymentMethodLabels().size(), 4);
        QCOMPARE(layawayPaymentMethodLabels(), creditRepaymentMethodLabels());

        QCOMPARE(Seller::fromJson(json(R"({"id":"u","label":"Caisse 2","name":"Awa"})")).libelle(), "Caisse 2");
        // The label comes before the name, and a blank name counts as none, which leads to the
        // text for a deleted account.
        QCOMPARE(Seller::fromJson(json(R"({"id":"u","name":"  "})")).libelle(), "Compte supprimé");
        // damaged is always written, false by default, while an absent variantId stays absent.
        QCOMPARE(ReturnedItem::fromJson(json(R"({"productId":"p","quantity":2})")).toJson(),
            json(R"({"productId":"p","quantity":2,"damaged":false})"));
        const char* variant = R"({"productId":"p","variantId":"v","quantity":2,"damaged":true})";
        QCOMPARE(ReturnedItem::fromJson(json(variant)).toJson(), json(variant));
        // A payment without a reference is written without the key.
        for (const char* payment :
            { R"({"method":"CASH","amount":500})", R"({"method":"MOBILE_MONEY","amount":7500,"reference":"MP-42"})" })
            QCOMPARE(SalePayment::fromJson(json(payment)).toJson(), json(payment));
    }

    void creditLimit_data()
    {
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QVariant>("excess");
        // Balance 40 000, pending 5 000.
        QTest::newRow("exactly at the limit") << QVariant(50000.0) << 5000.0 << QVariant();
        QTest::newRow("within the tolerance") << QVariant(50000.0) << 5000.01 << QVariant();
        QTest::newRow("above") << QVariant(50000.0) << 5000.02 << QVariant(0.02);
        QTest::newRow("no limit") << QVariant() << 90000.0 << QVariant();
        // The balance is already far above a limit of 10, but a sale that adds no credit is not
        // held back by it.
        QTest::newRow("no credit") << QVariant(10.0) << 0.0 << QVariant();
    }

    void creditLimit()
    {
        QFETCH(QVariant, limit);
        QFETCH(double, credit);
        QFETCH(QVariant, excess);
        // An invalid QVariant stands for an absent value, both for the limit and for the expected
        // excess.
        const std::optional<double> l = limit.isValid() ? std::optional(limit.toDouble()) : std::nullopt;
        const std::optional<CreditLimitCheck> check = checkCreditLimit(l, 40000, credit, 5000);
        // A result exists only when the limit is exceeded; the projected balance is read after
        // that.
        QCOMPARE(check.has_value(), excess.isValid());
        // 50 000.02 - 50 000 is not exactly 0.02 in binary, hence the margin of 1e-6.
        if (check)
            QVERIFY(qAbs(check->projectedBalance - check->limit - excess.toDouble()) < 1e-6);
    }
};

QUARNET_GUILESS_TEST(TestSaleRecords)

} // namespace tst_sale_records

#include "tst_sale_records.moc"
