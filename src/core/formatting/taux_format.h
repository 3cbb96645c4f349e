#pragma once

#include <QChar>
#include <QString>

// A rate as people write it: a whole rate without decimals ("5", "18"), any other with the shortest digits
// that read back as the same number ("2,5", "19,25"), the decimal point written as `separateur`.
QString texteDuTaux(double taux, QChar separateur = QLatin1Char(','));

// How a percentage's number is rounded and written.
enum class PercentRounding {
    // A fraction as a whole percentage, halves away from zero (0.145 gives "15"), as arrondiPourCent.
    wholeOfFraction,
    // A percentage to the whole number, halves away from zero (57.5 gives "58"), as arrondiEntier.
    whole,
    // At most three decimals, as formatQuantity writes a quantity (19.25 gives "19,25").
    quantity,
    // At most two decimals, halves away from zero, trailing zeros dropped (2.5 gives "2,5", 2.999 gives "3").
    cents,
    // Whole without decimals, any other with two decimals kept (2.5 gives "2,50").
    centsKept,
    // One decimal always, halves away from zero, with a decimal point (12.25 gives "12.3", 12 gives "12.0").
    tenthsWithPoint,
    // As texteDuTaux writes a rate, with a decimal comma ("2,5") or a decimal point ("2.5").
    shortest,
    shortestWithPoint,
};

// What stands before the number. For the signed styles, the number is written from the value's size and the
// sign is the value's own, before rounding: 0 and above take "+".
enum class PercentSign {
    // No sign at all: the direction is told beside ("15 %" for -15).
    none,
    // A minus on a negative number only, as the number writes itself ("-15 %").
    minusOnly,
    // "+15 %" or "-15 %".
    plusMinus,
    // "+15 %" or "−15 %" (U+2212).
    plusMinusTypographic,
    // "+ 15 %" or "− 15 %" (U+2212).
    plusMinusTypographicSpaced,
};

// The number of a percentage alone, without sign style or "%": negative numbers keep their minus.
QString percentDigits(double value, PercentRounding rounding);

// The one way a percentage is written for people: the sign, the number, an ordinary space and "%".
QString formatPercent(double value, PercentRounding rounding, PercentSign sign = PercentSign::minusOnly);
