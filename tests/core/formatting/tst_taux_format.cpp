/*
 * Checks the exact text formatPercent writes for a number, a rounding and a sign. The data method
 * fills a table whose rows carry both enums as int; the test method runs once per row, turns the
 * ints back into PercentRounding and PercentSign and compares the whole string. A row therefore
 * pins scaling, decimal mark, dropped zeros and sign together, and a change in one of them shows
 * as a difference in text.
 */
#include "core/formatting/taux_format.h"
#include "test_registry.h"

#include <QTest>

namespace tst_taux_format {

class TestTauxFormat : public QObject
{
    Q_OBJECT
private slots:
    // Each rounding and each sign as the screens and documents show them, a space before "%".
    void percent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("written");
        using R = PercentRounding;
        using S = PercentSign;
        const auto row = [](const char* name, double value, R rounding, S sign, const QString& written) {
            QTest::newRow(name) << value << int(rounding) << int(sign) << written;
        };
        // As a double, 0.145 lies slightly under its decimal writing, so rounding the binary value
        // could give 14. The expected 15 needs the half judged on the decimal digits, 14.5.
        row("fraction, decimal half up", 0.145, R::wholeOfFraction, S::minusOnly, "15 %");
        row("fraction, decimal half down", -0.125, R::wholeOfFraction, S::minusOnly, "-13 %");
        row("fraction, whole", 1, R::wholeOfFraction, S::minusOnly, "100 %");
        // -0.004 becomes -0.4 and rounds to 0, so the minus must be decided after the rounding;
        // decided before, it would give "-0 %".
        row("fraction rounded to zero keeps no minus", -0.004, R::wholeOfFraction, S::minusOnly, "0 %");
        row("whole, half away from zero", 57.5, R::whole, S::minusOnly, "58 %");
        row("whole, negative half", -2.5, R::whole, S::minusOnly, "-3 %");
        row("whole, no sign", -14.6, R::whole, S::none, "15 %");
        row("quantity", 19.25, R::quantity, S::minusOnly, "19,25 %");
        row("quantity, three decimals at most", 5.12345, R::quantity, S::minusOnly, "5,123 %");
        row("cents, zeros dropped", 2.5, R::cents, S::minusOnly, "2,5 %");
        row("cents, nothing hanging", 2.999, R::cents, S::minusOnly, "3 %");
        row("cents, decimal half", 12.345, R::cents, S::minusOnly, "12,35 %");
        // Two decimals or none: 2.5 is padded to 2,50 while 5 stays bare.
        row("cents kept", 2.5, R::centsKept, S::minusOnly, "2,50 %");
        row("cents kept, whole", 5, R::centsKept, S::minusOnly, "5 %");
        // 12.25 is exact in binary, so this row tells half away from zero (12.3) from half to even
        // (12.2).
        row("tenths, half away from zero", 12.25, R::tenthsWithPoint, S::plusMinus, "+12.3 %");
        row("tenths, whole", 12, R::tenthsWithPoint, S::plusMinus, "+12.0 %");
        row("tenths, down", -3.04, R::tenthsWithPoint, S::plusMinus, "-3.0 %");
        row("tenths, zero takes the plus", 0, R::tenthsWithPoint, S::plusMinus, "+0.0 %");
        row("shortest", 2.5, R::shortest, S::minusOnly, "2,5 %");
        row("shortest, whole", 18, R::shortest, S::minusOnly, "18 %");
        row("shortest with a point", 2.5, R::shortestWithPoint, S::minusOnly, "2.5 %");
        row("plus", 0.126, R::wholeOfFraction, S::plusMinus, "+13 %");
        row("minus", -0.1, R::wholeOfFraction, S::plusMinus, "-10 %");
        row("typographic plus", 7, R::whole, S::plusMinusTypographic, "+7 %");
        // The escape takes exactly four hexadecimal digits, so this is U+2212 followed by the
        // digit 7.
        row("typographic minus", -7, R::whole, S::plusMinusTypographic, "\u22127 %");
        row("spaced plus", 0.145, R::wholeOfFraction, S::plusMinusTypographicSpaced, "+ 15 %");
        row("spaced minus", -0.5, R::wholeOfFraction, S::plusMinusTypographicSpaced, "\u2212 50 %");
    }
    void percent()
    {
        QFETCH(double, value);
        QFETCH(int, rounding);
        QFETCH(int, sign);
        QFETCH(QString, written);
        QCOMPARE(formatPercent(value, PercentRounding(rounding), PercentSign(sign)), written);
    }
};

QUARNET_GUILESS_TEST(TestTauxFormat)

} // namespace tst_taux_format

#include "tst_taux_format.moc"
