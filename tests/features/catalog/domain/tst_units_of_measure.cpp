/*
 * Checks how a unit code answers questions about its label, decimal quantities, packaging size and
 * retail unit. Built-in codes are answered from fixed tables; custom units are parsed from JSON
 * and registered, after which the same functions find them by id. The built-in tables take
 * precedence, and an unknown code falls back to itself as label with every permission refused. The
 * registry outlives a single test, so it is emptied after each one.
 */
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/units_of_measure.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>
#include <limits>

namespace tst_units_of_measure {

class TestUnitsOfMeasure : public QObject
{
    Q_OBJECT

    static CustomUnit unite(const char* texte) { return CustomUnit::fromJson(QJsonDocument::fromJson(texte).object()); }

private slots:
    // QTest calls this after each test function and data row. Without it, units registered by one
    // test would still answer lookups in the next.
    void cleanup() { registerCustomUnits({}); }

    void builtInTable()
    {
        const QList<BuiltInUnit>& unites = builtInUnits();
        QCOMPARE(unites.size(), 32);
        QCOMPARE(unites.first().code, QStringLiteral("PIECE"));
        QCOMPARE(unites.last().code, QStringLiteral("CUVETTE"));
        int emballages = 0;
        int detailDecimal = 0;
        // Sums how many built-in units have each property. For these units, retail splitting, the
        // need for a packaging size and the presence of its label must go together, so a table
        // entry with only some of them fails here.
        for (const BuiltInUnit& u : unites) {
            emballages += unitRequiresPackagingSize(u.code) ? 1 : 0;
            detailDecimal += retailQuantityAllowsDecimal(u.code) ? 1 : 0;
            QCOMPARE(unitAllowsRetailSplitting(u.code), unitRequiresPackagingSize(u.code));
            QCOMPARE(packagingSizeLabelFor(u.code).has_value(), unitRequiresPackagingSize(u.code));
        }
        // These totals and the 32 above are tied to the table: adding a unit means raising the 32,
        // and these too if it is packaged or sold by decimal quantities at retail.
        QCOMPARE(emballages, 13);
        QCOMPARE(detailDecimal, 6);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        // An empty text here or in packagingLabel means that the unit has none.
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("packagingLabel");
        QTest::addColumn<bool>("decimal");
        QTest::newRow("PACKET") << "PACKET"
                                << "Packet"
                                << "pièce"
                                << "Nombre d'éléments dans le packet" << false;
        QTest::newRow("BOITE") << "BOITE"
                               << "Boîte"
                               << "pièce"
                               << "Nombre d'éléments dans la boîte" << false;
        QTest::newRow("CANETTE") << "CANETTE"
                                 << "Canette"
                                 << ""
                                 << "" << false;
        QTest::newRow("KG") << "KG"
                            << "Kg"
                            << ""
                            << "" << true;
        // The decimal column is about the unit itself: sacks are counted whole, although their
        // content is sold by the kg. effectiveDecimal covers the combination of the two.
        QTest::newRow("SAC") << "SAC"
                             << "Sac"
                             << "kg"
                             << "Poids du sac (Kg)" << false;
        QTest::newRow("FUT") << "FUT"
                             << "Fût"
                             << "litre"
                             << "Contenance du fût (litres)" << false;
        QTest::newRow("REGIME") << "REGIME"
                                << "Régime"
                                << ""
                                << "" << false;
        // Codes are case-sensitive: "kg" is not KG, so it loses the decimal quantity and is shown
        // as typed.
        QTest::newRow("lower case is not built in") << "kg"
                                                    << "kg"
                                                    << ""
                                                    << "" << false;
        QTest::newRow("unregistered custom") << "u-42"
                                             << "u-42"
                                             << ""
                                             << "" << false;
    }
    void rules()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        QFETCH(QString, retail);
        QFETCH(QString, packagingLabel);
        QFETCH(bool, decimal);
        QCOMPARE(unitLabelFor(code), label);
        QCOMPARE(retailUnitLabelFor(code).value_or(QString()), retail);
        QCOMPARE(packagingSizeLabelFor(code).value_or(QString()), packagingLabel);
        QCOMPARE(unitAllowsDecimalQuantity(code), decimal);
        // The expected value is derived from the retail column: a unit sold by its content must
        // say how much it holds, and the others must not ask for it.
        QCOMPARE(unitRequiresPackagingSize(code), !retail.isEmpty());
    }

    void effectiveDecimal()
    {
        // With a packaging size of 50 the sack can be opened and sold by the kg, so decimals are
        // allowed; without a size, as in the next check, only whole sacks count.
        QVERIFY(effectiveQuantityAllowsDecimal(50, u"SAC"_qs));
        QVERIFY(!effectiveQuantityAllowsDecimal(std::nullopt, u"SAC"_qs));
        // A size alone is not enough: the carton can be split too, but what it holds is not sold
        // in fractions.
        QVERIFY(!effectiveQuantityAllowsDecimal(12, u"CARTON"_qs));
        // A unit that is decimal by itself needs no packaging size.
        QVERIFY(effectiveQuantityAllowsDecimal(std::nullopt, u"LITRE"_qs));
        QVERIFY(!effectiveQuantityAllowsDecimal(3, u"PIECE"_qs));
    }

    void customUnitsAndTheRegistry()
    {
        const CustomUnit fagot = unite(R"({"id":"u1","name":"Fagot","retailUnitLabel":"bâton"})");
        // Flags missing from the JSON read as false, and the missing packaging label stays empty.
        QVERIFY(!fagot.decimalQuantity && !fagot.requiresPackagingSize && !fagot.packagingSizeLabel);
        // Takes the id of a built-in unit but differs from it in name and decimal rule, so the
        // checks below can tell which one answered.
        const CustomUnit seau = unite(R"({"id":"SEAU","name":"Mon seau","decimalQuantity":true})");
        const CustomUnit fagotBis = unite(R"({"id":"u1","name":"Fagot bis","retailUnitLabel":"bâton",
            "decimalQuantity":false,"requiresPackagingSize":true,"packagingSizeLabel":"Bâtons par fagot"})");
        // The order matters: fagot and fagotBis share the id u1, and the second must replace the
        // first.
        registerCustomUnits({ fagot, seau, fagotBis });

        QCOMPARE(unitLabelFor(u"u1"_qs), QStringLiteral("Fagot bis")); // a later unit of the same id wins
        QVERIFY(unitAllowsRetailSplitting(u"u1"_qs));
        QVERIFY(unitRequiresPackagingSize(u"u1"_qs));
        QCOMPARE(packagingSizeLabelFor(u"u1"_qs), QStringLiteral("Bâtons par fagot"));
        // Retail splitting never makes a custom unit decimal.
        QVERIFY(!effectiveQuantityAllowsDecimal(10, u"u1"_qs));
        // The built-in tables win over a custom unit named like them.
        QCOMPARE(unitLabelFor(u"SEAU"_qs), QStringLiteral("Seau"));
        // The custom unit says true here, so a false answer shows that the built-in entry wins for
        // the rules as well as for the label.
        QVERIFY(!unitAllowsDecimalQuantity(u"SEAU"_qs));

        // A registration replaces the registry whole.
        registerCustomUnits({ seau });
        // u1 was not in the second registration, so it is unknown again and its label is the bare
        // code.
        QCOMPARE(unitLabelFor(u"u1"_qs), QStringLiteral("u1"));
        QVERIFY(!unitAllowsRetailSplitting(u"u1"_qs));
    }

    void malformedCustomUnit()
    {
        // A missing name, or an id that is a number and not a string, must throw instead of giving
        // a half-filled unit.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, unite(R"({"id":"u1"})"));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, unite(R"({"id":7,"name":"x"})"));
    }

    void fractionalPart_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fractional");
        QTest::newRow("3.0") << 3.0 << false;
        QTest::newRow("-2.0") << -2.0 << false;
        QTest::newRow("0.5") << 0.5 << true;
        QTest::newRow("-0.25") << -0.25 << true;
        // NaN counts as fractional, so a caller that accepts only whole quantities turns it away
        // as well.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << true;
    }
    void fractionalPart()
    {
        QFETCH(double, value);
        QFETCH(bool, fractional);
        QCOMPARE(hasFractionalPart(value), fractional);
    }
};

QUARNET_GUILESS_TEST(TestUnitsOfMeasure)

} // namespace tst_units_of_measure

#include "tst_units_of_measure.moc"
