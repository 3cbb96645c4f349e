/*
 * Quantities and prices typed per carton or per piece are converted to pieces and checked, along
 * with the wholesale pair that depends on both. The validators return a message when they refuse
 * and nothing when they accept; the tests turn that nothing into an empty string to compare both
 * outcomes alike. Conversion comes before the whole-number check, so a decimal number of cartons
 * can be valid.
 */
#include "features/catalog/domain/packaging_rules.h"
#include "test_registry.h"

#include <QTest>

namespace tst_packaging_rules {

class TestPackagingRules : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("unit");
        // QTest columns need a plain type, so an invalid QVariant stands for a missing size.
        QTest::addColumn<QVariant>("sizeValue");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        // Each case converts a quantity of 2 and a price of 6000: by cartons of 12 that gives 2 ×
        // 12 = 24 pieces at 6000 / 12 = 500.
        QTest::newRow("carton of 12 by carton") << kModePackage << "CARTON" << QVariant(12.0) << 24.0 << 500.0;
        QTest::newRow("carton of 12 by piece") << kModeRetail << "CARTON" << QVariant(12.0) << 2.0 << 6000.0;
        // Without a sub-unit, a size or a size above zero, the typed values come back unchanged,
        // even in package mode. For a size of 0 this also rules out a division by zero.
        QTest::newRow("piece has no sub-unit") << kModePackage << "PIECE" << QVariant(12.0) << 2.0 << 6000.0;
        QTest::newRow("carton without size") << kModePackage << "CARTON" << QVariant() << 2.0 << 6000.0;
        QTest::newRow("carton of 0") << kModePackage << "CARTON" << QVariant(0.0) << 2.0 << 6000.0;
    }
    void conversions()
    {
        QFETCH(QString, mode);
        QFETCH(QString, unit);
        QFETCH(QVariant, sizeValue);
        const std::optional<double> size = sizeValue.isValid() ? std::optional(sizeValue.toDouble()) : std::nullopt;
        QFETCH(double, quantity);
        QFETCH(double, price);
        QCOMPARE(resolveRetailQuantity(mode, size, unit, 2), quantity);
        QCOMPARE(resolveRetailPrice(mode, size, unit, 6000), price);
        // Choosing between carton and piece makes sense only when a conversion is possible: a
        // CARTON with a size above zero.
        QCOMPARE(packagingUnitChoiceApplies(size, unit), size && *size > 0 && unit == "CARTON");
    }

    void quantityChecks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowZero");
        QTest::addColumn<QVariant>("maxValue");
        QTest::addColumn<QString>("message");
        const QVariant none;
        // 2,5 × 12 = 30 is whole and passes, while 0,3 × 12 = 3.6 is refused with a message about
        // the conversion.
        QTest::newRow("2,5 cartons are 30 pieces") << kModePackage << "2,5" << false << none << QString();
        QTest::newRow("0,3 carton is 3.6 pieces")
            << kModePackage << "0,3" << false << none
            << "Cette quantité ne correspond pas à un nombre entier de pièce(s) une fois convertie.";
        QTest::newRow("half a piece") << kModeRetail << "0.5" << false << none
                                      << "Cette unité ne permet pas de quantité décimale.";
        QTest::newRow("zero refused") << kModeRetail << "0" << false << none << "Entrez une quantité valide.";
        QTest::newRow("zero allowed") << kModeRetail << "0" << true << none << QString();
        // Allowing zero also changes the wording for a bad quantity, which then mentions 0.
        QTest::newRow("negative with zero allowed")
            << kModeRetail << "-1" << true << none << "Entrez une quantité valide (0 ou plus).";
        QTest::newRow("letters") << kModeRetail << "deux" << false << none << "Entrez une quantité valide.";
        // 5 exceeds the maximum by 0.00005 and still passes, which leaves room for rounding in
        // stored stock.
        QTest::newRow("within the tolerance") << kModeRetail << "5" << false << QVariant(4.99995) << QString();
        QTest::newRow("above the stock") << kModeRetail << "6" << false << QVariant(5.0)
                                         << "Stock insuffisant : il ne reste que 5 en stock.";
    }
    void quantityChecks()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(bool, allowZero);
        QFETCH(QVariant, maxValue);
        const std::optional<double> max = maxValue.isValid() ? std::optional(maxValue.toDouble()) : std::nullopt;
        QFETCH(QString, message);
        // The size of 12 and the CARTON unit are fixed here; the cases vary the mode, text, zero
        // rule and maximum.
        QCOMPARE(validateRetailQuantity(mode, 12, text, "CARTON", allowZero, max).value_or(QString()), message);
    }

    void maximumForDecimalUnits()
    {
        // Kilograms allow decimals: only the stock bound speaks.
        QVERIFY(!validateRetailQuantity(kModeRetail, std::nullopt, "5.00005", "KG", false, 5.0));
        // 0.001 over the stock is refused, whereas the 0.00005 above falls within the tolerance.
        QCOMPARE(validateRetailQuantity(kModeRetail, std::nullopt, "5.001", "KG", false, 5.0).value_or(QString()),
            QString("Stock insuffisant : il ne reste que 5 en stock."));
    }

    void packagingSizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        // The size is optional, so an empty field is accepted; zero is not, since it could not
        // divide a price.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("twelve") << "12" << false;
        QTest::newRow("comma") << "2,5" << false;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("letters") << "douze" << true;
    }
    void packagingSizeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        const std::optional<QString> message = validatePackagingSize(text);
        QCOMPARE(message.has_value(), refused);
        // The comparison above has already ended the test if the message is missing, so reading it
        // here is sound.
        if (refused)
            QCOMPARE(*message, QString("Entrez une valeur valide."));
    }

    void wholesale()
    {
        // 6000 per carton of 12 is 500 per piece, above a retail price of 450.
        QCOMPARE(validateWholesalePriceField("1", kModePackage, 12, "6000", 450.0, "CARTON").value_or(QString()),
            QString("Le prix de gros doit être inférieur au prix de détail."));
        // 6000 / 12 = 500 equals the retail price and is accepted: only a higher price is refused.
        QVERIFY(!validateWholesalePriceField("1", kModePackage, 12, "6000", 500.0, "CARTON"));
        // The price and the minimum quantity go together. Each validator reports its own empty
        // field when the other one is filled.
        QCOMPARE(validateWholesalePriceField("10", kModeRetail, 12, "", 500.0, "CARTON").value_or(QString()),
            QString("Indiquez aussi le prix de gros, ou videz la quantité minimale."));
        QCOMPARE(validateWholesaleMinQuantityField("", kModeRetail, 12, "400", "CARTON").value_or(QString()),
            QString("Indiquez à partir de quelle quantité ce prix s'applique."));
        QCOMPARE(validateWholesaleMinQuantityField("1,5", kModeRetail, 12, "400", "CARTON").value_or(QString()),
            QString("Cette unité ne permet pas de quantité décimale."));
        // Half a pair yields no wholesale terms at all, rather than a quantity without a price.
        QCOMPARE(resolveWholesaleInput("10", kModeRetail, 12, "", "CARTON"), WholesaleInput {});
        // Both values are converted together: 2 cartons become 24 pieces, and 5400 / 12 = 450 per
        // piece.
        QCOMPARE(resolveWholesaleInput("2", kModePackage, 12, "5400", "CARTON"), (WholesaleInput { 24.0, 450.0 }));
    }
};

QUARNET_GUILESS_TEST(TestPackagingRules)

} // namespace tst_packaging_rules

#include "tst_packaging_rules.moc"
