#include "core/formatting/taux_format.h"

#include "core/formatting/money_format.h"

#include <QLocale>
#include <cmath>

namespace {

// Whole values without decimals; any other in cents, halves away from zero, the decimal point a comma.
QString enCentiemes(double value, bool dropZeros)
{
    if (value == std::trunc(value))
        return QString::number(qint64(value));
    const double cents = enCentimes(value) / 100;
    // formatQuantity drops the zeros and leaves no point hanging (2.999 gives "3").
    if (dropZeros)
        return formatQuantity(cents);
    return QString::number(cents, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString texteDuTaux(double taux, QChar separateur)
{
    // Beyond what an integer holds, or not a number at all, the digits are written as they are.
    if (std::isfinite(taux) && taux == std::trunc(taux) && std::abs(taux) < 1e15)
        return QString::number(qint64(taux));
    QString texte = QString::number(taux, 'g', QLocale::FloatingPointShortest);
    texte.replace(QLatin1Char('.'), separateur);
    return texte;
}

QString percentDigits(double value, PercentRounding rounding)
{
    switch (rounding) {
    case PercentRounding::wholeOfFraction:
        return QString::number(qint64(arrondiPourCent(value)));
    case PercentRounding::whole:
        return QString::number(qint64(arrondiEntier(value)));
    case PercentRounding::quantity:
        return formatQuantity(value);
    case PercentRounding::cents:
        return enCentiemes(value, true);
    case PercentRounding::centsKept:
        return enCentiemes(value, false);
    case PercentRounding::tenthsWithPoint:
        return QString::number(arrondiEntier(value * 10) / 10, 'f', 1);
    case PercentRounding::shortest:
        return texteDuTaux(value);
    case PercentRounding::shortestWithPoint:
        return texteDuTaux(value, QLatin1Char('.'));
    }
    return texteDuTaux(value);
}

QString formatPercent(double value, PercentRounding rounding, PercentSign sign)
{
    const QString percent = QStringLiteral(" %");
    if (sign == PercentSign::minusOnly)
        return percentDigits(value, rounding) + percent;
    const QString digits = percentDigits(std::abs(value), rounding);
    // Written so that a value that is not a number takes the minus.
    const bool negative = !(value >= 0);
    switch (sign) {
    case PercentSign::plusMinus:
        return (negative ? QStringLiteral("-") : QStringLiteral("+")) + digits + percent;
    case PercentSign::plusMinusTypographic:
        return (negative ? QStringLiteral("\u2212") : QStringLiteral("+")) + digits + percent;
    case PercentSign::plusMinusTypographicSpaced:
        return (negative ? QStringLiteral("\u2212 ") : QStringLiteral("+ ")) + digits + percent;
    case PercentSign::none:
    case PercentSign::minusOnly:
        break;
    }
    return digits + percent;
}
