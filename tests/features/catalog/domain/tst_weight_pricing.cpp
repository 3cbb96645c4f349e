/*
 * Checks prices worked out from a weight and a rate per gram, the JSON forms of rates and weighed
 * items, and the request and answer of a bulk price change. Slots with a _data twin are table
 * driven: Qt Test calls the twin first to fill the rows, then runs the slot once per row, which
 * fetches its columns by name. The other slots build JSON objects inline and look at defaults,
 * unknown codes and refused records. Nothing is shared between slots beyond two small helpers, one
 * for rates and one for amounts.
 */
#include "features/catalog/domain/price_adjustment.h"
#include "features/catalog/domain/weight_pricing.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>
#include <cmath>
#include <limits>

namespace tst_weight_pricing {

namespace {

// The id and name are fixed, as no expected price or text below contains them.
WeightRate rate(double perGram, MakingFeeType type, double fee, int step)
{
    WeightRate r;
    r.id = QStringLiteral("or");
    r.name = QStringLiteral("Or 18 carats");
    r.pricePerGram = perGram;
    r.makingFeeType = type;
    r.makingFeeValue = fee;
    r.roundingStep = step;
    return r;
}

// Handed to describe() as its way of writing amounts, so the expected texts hold whole francs
// followed by " F".
QString francs(double amount)
{
    return QString::number(amount, 'f', 0) + QStringLiteral(" F");
}

} // namespace

class TestWeightPricing : public QObject
{
    Q_OBJECT
private slots:
    void priceForAWeight_data()
    {
        QTest::addColumn<double>("perGram");
        QTest::addColumn<double>("grams");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("fee");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("expected"); // -1: no price
        // The fee type travels through the table as an int and is cast back in the slot that
        // fetches it.
        const int fixed = int(MakingFeeType::fixed);
        const int percent = int(MakingFeeType::percent);
        const int none = int(MakingFeeType::none);
        // 25000 × 3.2 = 80000, plus 5000 makes 85000, already a multiple of 100.
        QTest::newRow("3,2 g, façon fixe, pas 100") << 25000.0 << 3.2 << fixed << 5000.0 << 100 << 85000.0;
        // 25000 × 3.21 + 5000 = 85250, which is 170.5 steps of 500; the half goes up to 171 steps,
        // so 85500.
        QTest::newRow("85 250 au pas de 500: la moitié monte") << 25000.0 << 3.21 << fixed << 5000.0 << 500 << 85500.0;
        // The percentage applies to the metal's price: 60000 plus 10 % of it is 66000.
        QTest::newRow("façon de 10 %") << 30000.0 << 2.0 << percent << 10.0 << 100 << 66000.0;
        QTest::newRow("sous la moitié du pas") << 25000.0 << 1.0 << none << 0.0 << 100 << 25000.0;
        // No weight means no price at all, not a price of 0.
        QTest::newRow("0 g") << 25000.0 << 0.0 << none << 0.0 << 100 << -1.0;
        // The fixed fee must not rescue a negative weight: no price is given, whatever the fee.
        QTest::newRow("poids négatif") << 25000.0 << -2.0 << fixed << 5000.0 << 100 << -1.0;
        // NaN compares false with every number, so a plain "grams <= 0" test would let it through.
        QTest::newRow("poids illisible") << 25000.0 << std::numeric_limits<double>::quiet_NaN() << none << 0.0 << 100
                                         << -1.0;
        // 25000 × 0.001 = 25, under half of the step of 100, so it rounds to 0, and a price of 0
        // counts as no price.
        QTest::newRow("arrondi à 0") << 25000.0 << 0.001 << none << 0.0 << 100 << -1.0;
        // A step of 0 turns rounding off and must not be divided by: 85250 comes back unchanged.
        QTest::newRow("pas de 0: le total tel quel") << 25000.0 << 3.21 << fixed << 5000.0 << 0 << 85250.0;
    }
    void priceForAWeight()
    {
        QFETCH(double, perGram);
        QFETCH(double, grams);
        QFETCH(int, type);
        QFETCH(double, fee);
        QFETCH(int, step);
        QFETCH(double, expected);
        const std::optional<double> price = rate(perGram, MakingFeeType(type), fee, step).priceFor(grams);
        // The negative marker in the table asks for an empty optional, which a price of 0 would
        // not satisfy.
        if (expected < 0)
            QCOMPARE(price, std::nullopt);
        else
            QCOMPARE(price, std::optional<double>(expected));
    }

    void rateFromTheServer()
    {
        // With the three optional fields left out, the rate rounds to 100 and charges no making
        // fee.
        const WeightRate bare = WeightRate::fromJson({ { "id", "r1" }, { "name", "Argent" }, { "pricePerGram", 900 } });
        QCOMPARE(bare.roundingStep, 100);
        QCOMPARE(bare.makingFeeType, MakingFeeType::none);
        QCOMPARE(bare.makingFeeValue, 0.0);
        const WeightRate full = WeightRate::fromJson({ { "id", "r2" }, { "name", "Or" }, { "pricePerGram", 25000 },
            { "makingFeeType", "PERCENT" }, { "makingFeeValue", 2.5 }, { "roundingStep", 250.7 } });
        // The fraction is cut, not rounded: 250.7 gives 250 and not 251.
        QCOMPARE(full.roundingStep, 250);
        QCOMPARE(full.makingFeeType, MakingFeeType::percent);
        // Codes are matched with their case: "PERCENT" is known above, while the lower-case form
        // falls back to no fee without an error.
        QCOMPARE(making_fee_type::fromCode("percent"), MakingFeeType::none);
        QCOMPARE(making_fee_type::label(MakingFeeType::fixed), QStringLiteral("Montant par pièce"));
        // The price per gram has no default, so a rate without it is refused.
        QVERIFY_THROWS_EXCEPTION(std::exception, WeightRate::fromJson({ { "id", "r3" }, { "name", "Or" } }));
    }

    void rateText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("expected");
        // A fee value of 9 left over on a rate without a fee must not appear in the text.
        QTest::newRow("sans façon") << int(MakingFeeType::none) << 9.0 << "25000 F/g";
        // Decimals are shown when there are some and dropped when there are none: 2.5 stays "2.5",
        // and 3.0 in the next row becomes "3".
        QTest::newRow("2,5 %") << int(MakingFeeType::percent) << 2.5 << "25000 F/g + façon 2.5 %";
        QTest::newRow("3 %") << int(MakingFeeType::percent) << 3.0 << "25000 F/g + façon 3 %";
        QTest::newRow("montant") << int(MakingFeeType::fixed) << 5000.0 << "25000 F/g + façon 5000 F";
    }
    void rateText()
    {
        QFETCH(int, type);
        QFETCH(double, fee);
        QFETCH(QString, expected);
        QCOMPARE(rate(25000, MakingFeeType(type), fee, 100).describe(francs), expected);
    }

    void weightOfAPiece()
    {
        const WeightItem product
            = WeightItem::fromJson({ { "productId", "p1" }, { "weightGrams", 3.2 }, { "rateId", "r1" } });
        // Comparing whole objects also proves that an unset variant leaves no "variantId" key
        // behind.
        QCOMPARE(product.toJson(), (QJsonObject { { "productId", "p1" }, { "weightGrams", 3.2 }, { "rateId", "r1" } }));
        QCOMPARE(product.key(), QStringLiteral("p1"));
        WeightItem variant = product;
        variant.variantId = QStringLiteral("v1");
        QCOMPARE(variant.toJson().value("variantId").toString(), QStringLiteral("v1"));
        // Once a variant is set, its id replaces the product's as the key, so two variants of one
        // product get different keys.
        QCOMPARE(variant.key(), QStringLiteral("v1"));
        // A count sent as 3.0 is read as 3, and a missing list of problems reads as empty.
        const RepriceResult r = RepriceResult::fromJson({ { "considered", 4 }, { "changed", 3.0 }, { "failed", 1 } });
        QCOMPARE(r.changed, 3);
        QVERIFY(r.problems.isEmpty());
    }

    void bulkPriceRequestBody_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("productIds");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QJsonObject>("expected");
        // The rounding step of 0 is never set in the slot below, so it has to come from the
        // request's own default.
        const QJsonObject base { { "mode", "PERCENT" }, { "value", -10 }, { "target", "SALE" }, { "roundingStep", 0 } };
        QJsonObject whole = base;
        whole.insert("dryRun", true);
        QTest::newRow("tout le catalogue") << QString() << QStringList() << true << whole;
        // A category made of spaces is left out of the body, exactly as if none had been chosen;
        // the empty product list leaves no key either.
        QTest::newRow("catégorie blanche") << QString("  ") << QStringList() << true << whole;
        QJsonObject chosen = base;
        chosen.insert("dryRun", false);
        // A category with some text is sent as typed, its outer spaces included.
        chosen.insert("category", " Boissons ");
        chosen.insert("productIds", QJsonArray { "p1", "p2" });
        QTest::newRow("catégorie et produits")
            << QString(" Boissons ") << QStringList { "p1", "p2" } << false << chosen;
    }
    void bulkPriceRequestBody()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, productIds);
        QFETCH(bool, dryRun);
        QFETCH(QJsonObject, expected);
        PriceAdjustmentRequest request;
        request.mode = PriceAdjustmentMode::percent;
        request.value = -10;
        request.target = PriceAdjustmentTarget::sale;
        // A null string in the table means the field is never assigned, while the blank one is not
        // null and does reach the request.
        if (!category.isNull())
            request.category = category;
        request.productIds = productIds;
        QCOMPARE(request.toJson(dryRun), expected);
    }

    void bulkPriceAnswer()
    {
        const PriceAdjustmentResult only = PriceAdjustmentResult::fromJson({ { "changes",
            QJsonArray { QJsonObject { { "productId", "p1" }, { "name", "Riz" }, { "oldSalePrice", 500 },
                { "newSalePrice", 550 }, { "oldPurchasePrice", 400 }, { "newPurchasePrice", 400 },
                { "newWholesalePrice", 480 } } } } });
        // The answer names no currency and no skipped products: XAF and an empty list stand in for
        // them.
        QCOMPARE(only.currency, QStringLiteral("XAF"));
        QVERIFY(only.skipped.isEmpty());
        // 400 before and 400 after is no change.
        QVERIFY(!only.changes.first().purchaseChanges());
        // The answer gives a new wholesale price but no old one, and that does not count as a
        // change.
        QVERIFY(!only.changes.first().wholesaleChanges());

        const PriceAdjustmentResult mixed
            = PriceAdjustmentResult::fromJson({ { "applied", true }, { "currency", "XOF" },
                { "skipped",
                    QJsonArray { QJsonObject { { "productId", "a" }, { "name", "A" }, { "reason", "UNCHANGED" } },
                        QJsonObject { { "productId", "b" }, { "name", "B" }, { "reason", "SOMETHING_NEW" } },
                        QJsonObject { { "productId", "c" }, { "name", "C" }, { "reason", "COMPOSED" },
                            { "message", "Prix des morceaux" } } } } });
        QCOMPARE(mixed.currency, QStringLiteral("XOF"));
        // Products skipped as UNCHANGED need no explanation and drop out. A reason code this
        // program does not know is kept as unknown, so "b" and "c" remain, in the order received.
        const QList<PriceSkipped> explain = mixed.skippedToExplain();
        QCOMPARE(explain.size(), 2);
        QCOMPARE(explain.at(0).reason, PriceSkipReason::unknown);
        QCOMPARE(explain.at(1).reason, PriceSkipReason::composed);
        QCOMPARE(explain.at(1).message, std::optional<QString>("Prix des morceaux"));

        // A change that names no product is refused.
        QVERIFY_THROWS_EXCEPTION(std::exception,
            PriceAdjustmentResult::fromJson({ { "changes", QJsonArray { QJsonObject { { "name", "Riz" } } } } }));
        // A flag of the wrong type throws instead of quietly reading as false.
        QVERIFY_THROWS_EXCEPTION(std::exception, PriceAdjustmentResult::fromJson({ { "applied", "oui" } }));
    }
};

QUARNET_GUILESS_TEST(TestWeightPricing)

} // namespace tst_weight_pricing

#include "tst_weight_pricing.moc"
