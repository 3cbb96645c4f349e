/*
 * Checks how amounts and quantities are rounded, written and compared with what is left of a sum.
 * The first tables fix the written forms, the next tests fix the rounding they rest on, where a
 * decimal half goes away from zero even if its double lies just under it. The later tables follow
 * a typed text: lireNombreSaisi reads it, exceedsAmountLeft accepts or refuses it, and
 * amountRecordedAgainst gives the value to record. Infinities and NaN are checked apart, as they
 * have no digits to write.
 */
#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace tst_money_format {

class TestMoneyFormat : public QObject
{
    Q_OBJECT
private slots:
    // The document form keeps two decimals when there are cents and drops them otherwise; the
    // whole form rounds to the unit. So 12.5 EUR reads "12,50 EUR" in one and "13 EUR" in the
    // other.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("whole");
        // XAF and XOF share the label FCFA, while another code is written as it was given.
        QTest::newRow("XAF") << 1500.0 << "XAF"
                             << "1 500 FCFA"
                             << "1 500 FCFA";
        QTest::newRow("XOF") << 1500.0 << "XOF"
                             << "1 500 FCFA"
                             << "1 500 FCFA";
        QTest::newRow("cents EUR") << 12.5 << "EUR"
                                   << "12,50 EUR"
                                   << "13 EUR";
        QTest::newRow("cents XAF") << 1234.5 << "XAF"
                                   << "1 234,50 FCFA"
                                   << "1 235 FCFA";
        QTest::newRow("negative") << -2500.0 << "XAF"
                                  << "-2 500 FCFA"
                                  << "-2 500 FCFA";
        QTest::newRow("zero") << 0.0 << "XAF"
                              << "0 FCFA"
                              << "0 FCFA";
        // The rounding has to come before the grouping: 999.5 has three digits before the comma,
        // but its whole form is 1000 and needs a separator.
        QTest::newRow("carry into a new group") << 999.5 << "XAF"
                                                << "999,50 FCFA"
                                                << "1 000 FCFA";
        // The currency code is matched with its case, so "xaf" stays a plain label.
        QTest::newRow("lower-case code is not CFA") << 10.0 << "xaf"
                                                    << "10 xaf"
                                                    << "10 xaf";
        QTest::newRow("millions") << 1234567.0 << "XAF"
                                  << "1 234 567 FCFA"
                                  << "1 234 567 FCFA";
        // No currency (a customer's limit without one): no blank left at the end.
        QTest::newRow("no currency") << 20000.0 << ""
                                     << "20 000"
                                     << "20 000";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, document);
        QFETCH(QString, whole);
        QCOMPARE(formatMoneyForDocument(amount, currency), document);
        QCOMPARE(formatMoneyWhole(amount, currency), whole);
        // The group separator is the ordinary space, never a no-break space.
        QVERIFY(!document.contains(QChar(0x00A0)) && !formatMoneyForDocument(amount, currency).contains(QChar(0x202F)));
    }

    // The routine column picks the function that the test calls. "exact" drops the decimals of a
    // whole amount, "amount" keeps two in every row, "whole" has none, and "input" writes a dot
    // and no group separator.
    void amounts_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // The choice of decimals is made on the rounded value: 1500.004 is 1500.00 to the cent,
        // hence no cents to show.
        QTest::newRow("exact drops tiny cents") << "exact" << 1500.004 << "1 500";
        QTest::newRow("exact two decimals") << "exact" << 0.1 << "0,10";
        // Rounding a small negative gives a negative zero, whose sign must not reach the text:
        // "0", not "-0".
        QTest::newRow("exact tiny negative") << "exact" << -0.001 << "0";
        QTest::newRow("exact tiny negative cent") << "exact" << -0.004 << "0";
        QTest::newRow("exact negative cents") << "exact" << -0.5 << "-0,50";
        // 0.125 is exact in binary, a true tie; rounding to the even digit would give 0,12.
        QTest::newRow("exact half cent away from zero") << "exact" << 0.125 << "0,13";
        QTest::newRow("amount") << "amount" << 1000000.0 << "1 000 000,00";
        QTest::newRow("amount 999") << "amount" << 999.0 << "999,00";
        QTest::newRow("amount rounding to zero has no sign") << "amount" << -0.001 << "0,00";
        QTest::newRow("amount huge") << "amount" << 1e20 << "100 000 000 000 000 000 000,00";
        QTest::newRow("whole half away") << "whole" << -1234.5 << "-1 235";
        QTest::newRow("whole rounding to zero has no sign") << "whole" << -0.3 << "0";
        // 1e19 is past the largest signed 64-bit integer, about 9.22e18, so the digits cannot be
        // had through a qint64.
        QTest::newRow("whole beyond 64 bits") << "whole" << 1e19 << "10 000 000 000 000 000 000";
        QTest::newRow("input cents") << "input" << 1234.5 << "1234.50";
        QTest::newRow("input whole") << "input" << 1500.0 << "1500";
        QTest::newRow("input negative") << "input" << -1234.5 << "-1234.50";
        QTest::newRow("input tiny negative") << "input" << -0.001 << "0";
        QTest::newRow("input large, never grouped") << "input" << 1234567.0 << "1234567";
        // The double nearest to 1.005 is slightly below it, about 1.00499999999999989. Rounding
        // that binary value as it stands would give 1.00.
        QTest::newRow("input half a cent, away from zero") << "input" << 1.005 << "1.01";
    }
    void amounts()
    {
        QFETCH(QString, routine);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QString actual;
        // A name other than these three goes to the input routine, so a new routine needs its own
        // branch as well as its rows.
        if (routine == QLatin1String("exact"))
            actual = formatAmountExact(amount);
        else if (routine == QLatin1String("amount"))
            actual = formatAmount(amount);
        else if (routine == QLatin1String("whole"))
            actual = formatAmountWhole(amount);
        else
            actual = formatAmountForInput(amount);
        QCOMPARE(actual, expected);
    }

    void roundsDecimalHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("whole");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("exact");
        // 0.145 * 100 gives 14.499999999999998 in doubles, which std::round alone would take down
        // to 14. The expected 15 is the rounding of the decimal 14.5.
        QTest::newRow("0.145") << 0.145 << 0.0 << 15.0 << "0,15";
        QTest::newRow("0.285") << 0.285 << 0.0 << 29.0 << "0,29";
        QTest::newRow("0.575") << 0.575 << 1.0 << 58.0 << "0,58";
        QTest::newRow("1.005") << 1.005 << 1.0 << 101.0 << "1,01";
        QTest::newRow("2.675") << 2.675 << 3.0 << 268.0 << "2,68";
        // -0.0 and 0.0 compare equal, so this row does not check the sign of the zero.
        QTest::newRow("-0.125") << -0.125 << -0.0 << -13.0 << "-0,13";
        // 145 / 1000 gives the same double as the literal 0.145: a computed rate must round like a
        // typed one.
        QTest::newRow("1 145 against 1 000") << (1145.0 - 1000.0) / 1000.0 << 0.0 << 15.0 << "0,15";
        QTest::newRow("28 500 on 100 000") << 28500.0 / 100000.0 << 0.0 << 29.0 << "0,29";
        // The bound on the other side: 14.499 is a real value under the half, and a tolerance wide
        // enough to lift it to 15 would be wrong.
        QTest::newRow("just below a half stays below") << 0.14499 << 0.0 << 14.0 << "0,14";
        QTest::newRow("half") << 2.5 << 3.0 << 250.0 << "2,50";
        QTest::newRow("negative half") << -2.5 << -3.0 << -250.0 << "-2,50";
    }
    void roundsDecimalHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(double, whole);
        QFETCH(double, percent);
        QFETCH(QString, exact);
        QCOMPARE(arrondiEntier(value), whole);
        QCOMPARE(arrondiPourCent(value), percent);
        // A caller that multiplies by 100 itself must get the same percentage, though the product
        // already carries its own error.
        QCOMPARE(arrondiEntier(value * 100), percent);
        QCOMPARE(formatAmountExact(value), exact);
        QCOMPARE(formatAmount(value), exact);
    }

    // Whatever shortcut the rounding takes, it rounds as reading the value back at 15 digits does: decimals of
    // three places and their hundredfolds, halves and the doubles next to them, amounts past 2^52.
    void roundsAsTheValueReadBackAtFifteenDigits()
    {
        // The reference the rounding is held to. Fifteen digits turn 14.499999999999998 back into
        // 14.5, then std::round sends the half away from zero to 15.
        const auto readBack = [](double v) { return std::round(QString::number(v, 'g', 15).toDouble()); };
        QList<double> values;
        // The same decimals are reached by a division, by products and by a larger factor, because
        // each route leaves a different error in the last bits.
        for (int n = -50'000; n <= 50'000; ++n) {
            values << n / 1000.0 << (n / 1000.0) * 100.0 << n * 0.001 * 10'000.0 << n * 12'345.678;
        }
        // Sixty-four doubles on each side go past the point where a neighbour stops reading back
        // as the half. Near 14.5 the doubles are about 1.8e-15 apart and fifteen digits absorb up
        // to 5e-14, so the change comes after some 28 steps.
        for (const double half : { 0.5, 2.5, 14.5, 1'000'000.5, 123'456'789'012.5, -0.5, -7.5 }) {
            double below = half, above = half;
            for (int step = 0; step < 64; ++step) {
                values << below << above;
                below = std::nextafter(below, -1e300);
                above = std::nextafter(above, 1e300);
            }
        }
        // From 2^52 on a double has no fraction, yet returning it unchanged would not match:
        // 4503599627370497 has sixteen digits and reads back as 4503599627370500.
        for (const double big : { 4'503'599'627'370'497.0, 9'007'199'254'740'993.0, 1e16 + 2, -1e17 - 8, 1e300 })
            values << big << std::nextafter(big, 0.0);
        for (const double v : std::as_const(values)) {
            // Compared with != because QCOMPARE is tolerant on doubles, by about one part in
            // 10^12: near 4.5e15 it would let a gap of some thousands pass. The message prints 17
            // digits, enough to tell two neighbouring doubles apart.
            if (arrondiEntier(v) != readBack(v))
                QFAIL(qPrintable(QStringLiteral("%1: %2, read back %3")
                                     .arg(v, 0, 'g', 17)
                                     .arg(arrondiEntier(v), 0, 'g', 17)
                                     .arg(readBack(v), 0, 'g', 17)));
        }
    }

    // What is left, shown rounded, typed as shown: accepted; one unit more (a cent, a franc): refused.
    void amountTypedAsShownIsNoMoreThanWhatIsLeft_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exceeds");
        // The typed 1.01 is greater than the 1.005 left, by half a cent, and still has to pass
        // because 1,01 is what was shown.
        QTest::newRow("1,005 as shown") << 1.005 << "EUR"
                                        << "1,01 EUR"
                                        << "1,01" << false;
        QTest::newRow("1,005 pre-filled") << 1.005 << "EUR"
                                          << "1,01 EUR"
                                          << "1.01" << false;
        QTest::newRow("1,005 a cent more") << 1.005 << "EUR"
                                           << "1,01 EUR"
                                           << "1,02" << true;
        QTest::newRow("2,675 as shown") << 2.675 << "EUR"
                                        << "2,68 EUR"
                                        << "2,68" << false;
        QTest::newRow("2,675 a cent more") << 2.675 << "EUR"
                                           << "2,68 EUR"
                                           << "2,69" << true;
        QTest::newRow("20,345 as shown") << 20.345 << "EUR"
                                         << "20,35 EUR"
                                         << "20,35" << false;
        QTest::newRow("20,345 a cent more") << 20.345 << "EUR"
                                            << "20,35 EUR"
                                            << "20,36" << true;
        // 1000.10 and 999.95 have no exact binary form, so the subtraction may miss 999.95 in its
        // last bits; such a gap must not count as an excess.
        QTest::newRow("left by a subtraction") << 3000 - (1000.10 + 999.95) << "EUR"
                                               << "999,95 EUR"
                                               << "999,95" << false;
        QTest::newRow("less than left") << 2.675 << "EUR"
                                        << "2,68 EUR"
                                        << "2,5" << false;
        QTest::newRow("XAF exact") << 15000.0 << "XAF"
                                   << "15 000 FCFA"
                                   << "15 000" << false;
        QTest::newRow("XAF one franc more") << 15000.0 << "XAF"
                                            << "15 000 FCFA"
                                            << "15001" << true;
        // The comparison is not given the currency: a cent too many is refused for XAF too,
        // although the amount shown has no cents.
        QTest::newRow("XAF a cent more") << 15000.0 << "XAF"
                                         << "15 000 FCFA"
                                         << "15000,01" << true;
        // The limit lies at half a cent: 1000.004 is 1000.00 to the cent and passes, 1000.006 is
        // 1000.01 and does not.
        QTest::newRow("XAF below half a cent") << 1000.0 << "XAF"
                                               << "1 000 FCFA"
                                               << "1000.004" << false;
        QTest::newRow("XAF over half a cent") << 1000.0 << "XAF"
                                              << "1 000 FCFA"
                                              << "1000.006" << true;
        // The text is typed with its group separator, which the reading has to accept.
        QTest::newRow("XAF with cents as shown") << 1234.5 << "XAF"
                                                 << "1 234,50 FCFA"
                                                 << "1 234,50" << false;
        QTest::newRow("nothing left") << 0.0 << "XAF"
                                      << "0 FCFA"
                                      << "1" << true;
    }
    void amountTypedAsShownIsNoMoreThanWhatIsLeft()
    {
        QFETCH(double, left);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(bool, exceeds);
        QCOMPARE(formatMoneyForDocument(left, currency), shown);
        const std::optional<double> amount = lireNombreSaisi(typed);
        // An unreadable text ends the row here, before the optional is dereferenced.
        QVERIFY(amount);
        QCOMPARE(exceedsAmountLeft(*amount, left), exceeds);
        // What the dialogs pre-fill is what they show.
        QVERIFY(!exceedsAmountLeft(*lireNombreSaisi(formatAmountForInput(left)), left));
    }
    // Typed as shown over half a centime (or a whole franc) left: accepted, and what is recorded is what is left.
    void whatIsRecordedIsNeverMoreThanWhatIsLeft_data()
    {
        // An accepted amount is recorded as typed up to what is left, and capped there: 1,01 typed
        // on 1.005 records 1.005, while 20 typed on 20.345 records 20.
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("recorded"); // -1: refused
        QTest::newRow("1,01 on 1,005") << 1.005 << "1,01" << false << 1.005;
        QTest::newRow("2,68 on 2,675") << 2.675 << "2,68" << false << 2.675;
        QTest::newRow("20,35 on 20,345") << 20.345 << "20,35" << false << 20.345;
        QTest::newRow("less than what is left") << 20.345 << "20" << false << 20.0;
        // Shown whole, 2.675 reads 3, so 3 is accepted and 2.675 recorded. Shown to the cent it
        // reads 2,68, and the same 3 is refused in the next row.
        QTest::newRow("3 on 2,675 shown whole") << 2.675 << "3" << true << 2.675;
        QTest::newRow("3 on 2,675 to the cent") << 2.675 << "3" << false << -1.0;
        // The tolerance covers the figure shown, not the values leading up to it: 2,9 is under 3
        // but is more than 2.675 and is not what was shown.
        QTest::newRow("2,9 on 2,675 shown whole") << 2.675 << "2,9" << true << -1.0;
        QTest::newRow("4 on 2,675 shown whole") << 2.675 << "4" << true << -1.0;
    }
    void whatIsRecordedIsNeverMoreThanWhatIsLeft()
    {
        QFETCH(double, left);
        QFETCH(QString, typed);
        QFETCH(bool, whole);
        QFETCH(double, recorded);
        // The texts of this table must all read as numbers, since the optional is dereferenced at
        // once.
        const double amount = *lireNombreSaisi(typed);
        const bool refused = exceedsAmountLeft(amount, left, whole ? AmountShown::whole : AmountShown::toTheCent);
        // The sign of the recorded column carries the expected decision; a refused row has no
        // recorded amount to compare.
        QCOMPARE(refused, recorded < 0);
        if (!refused)
            QCOMPARE(amountRecordedAgainst(amount, left), recorded);
    }

    void notANumberIsNeverWithinWhatIsLeft()
    {
        // Any ordering comparison with NaN is false, so a plain "amount > left" would let it
        // through.
        QVERIFY(exceedsAmountLeft(std::numeric_limits<double>::quiet_NaN(), 100));
        QVERIFY(exceedsAmountLeft(std::numeric_limits<double>::infinity(), 100));
    }

    // Quantities keep up to three decimals, without trailing zeros or grouping: 0.1256 becomes
    // "0,126", and 1.0004 rounds to 1.000, then reads "1".
    void quantity_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one decimal") << 2.5 << "2,5";
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("three decimals rounded") << 0.1256 << "0,126";
        QTest::newRow("rounds to whole") << 1.0004 << "1";
        QTest::newRow("never grouped") << 1234.5 << "1234,5";
        QTest::newRow("large whole") << 1234567.0 << "1234567";
        // Dropping zeros must stop at the decimal separator, or 10 would become "1".
        QTest::newRow("trailing zeros of a whole tens") << 10.0 << "10";
        QTest::newRow("negative") << -0.25 << "-0,25";
    }
    void quantity()
    {
        QFETCH(double, quantity);
        QFETCH(QString, expected);
        QCOMPARE(formatQuantity(quantity), expected);
    }

    void nonFiniteValuesNeverCrash()
    {
        const double values[] = { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN() };
        for (double v : values) {
            // The dash replaces the number alone; the currency label still follows it.
            QCOMPARE(formatMoneyForDocument(v, QStringLiteral("XAF")), QStringLiteral("\u2014 FCFA"));
            QCOMPARE(formatMoneyWhole(v, QStringLiteral("EUR")), QStringLiteral("\u2014 EUR"));
            QCOMPARE(formatAmount(v), QStringLiteral("\u2014"));
            QCOMPARE(formatQuantity(v), QStringLiteral("\u2014"));
            // The text meant for an input differs from the others: it is empty, with no dash.
            QCOMPARE(formatAmountForInput(v), QString());
        }
    }
};

QUARNET_GUILESS_TEST(TestMoneyFormat)

} // namespace tst_money_format

#include "tst_money_format.moc"
