#include "core/formatting/money_format.h"

#include "core/formatting/texte_en_morceaux.h"

#include <cmath>
#include <limits>

namespace {

const QString kNonFini = QStringLiteral("\u2014");

// Groups a run of decimal digits by three from the right with U+0020.
QString grouperChiffres(const QString& chiffres)
{
    QString out;
    out.reserve(chiffres.size() + chiffres.size() / 3);
    const qsizetype n = chiffres.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += chiffres.at(i);
    }
    return out;
}

bool estToutZero(const QString& texte)
{
    for (QChar c : texte) {
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// Digits of a whole, non-negative double, written exactly.
QString chiffresEntiers(double entier)
{
    return QString::number(entier, 'f', 0);
}

bool estMultipleDeCent(double centimes)
{
    return std::fmod(std::fabs(centimes), 100.0) == 0.0;
}

} // namespace

double arrondiEntier(double value)
{
    if (!std::isfinite(value))
        return value;
    // A decimal half reached in binary is a hair off (0.145 × 100 = 14.4999…): read back at 15 significant
    // digits, what a double holds of any decimal, it is a half again before halves go away from zero.
    // Reading back moves a value by less than |value| × 1e-14; farther than that from any half (a whole
    // amount, most prices), it rounds the same way without it, and a list of prices is not converted to text
    // and back at every line.
    const double half = std::floor(value) + 0.5;
    if (std::fabs(value - half) > std::fabs(value) * 1e-14 + std::numeric_limits<double>::denorm_min())
        return std::round(value);
    return std::round(QString::number(value, 'g', 15).toDouble());
}

double enCentimes(double amount)
{
    return arrondiEntier(amount * 100.0);
}

double arrondiPourCent(double fraction)
{
    return arrondiEntier(fraction * 100.0);
}

bool exceedsAmountLeft(double typed, double left, AmountShown shown)
{
    // Written so that a value that is not a number is refused.
    if (enCentimes(typed) <= enCentimes(left))
        return false;
    return !(shown == AmountShown::whole && std::isfinite(left) && typed == arrondiEntier(left));
}

double amountRecordedAgainst(double typed, double left)
{
    return typed > left ? left : typed;
}

bool estFrancCfa(const QString& currency)
{
    return currency == QLatin1String("XAF") || currency == QLatin1String("XOF");
}

QString deviseEcrite(const QString& currency)
{
    if (estFrancCfa(currency))
        return QStringLiteral("FCFA");
    return currency;
}

QString formatMoneyForDocument(double amount, const QString& currency)
{
    return texteEnMorceaux({ formatAmountExact(amount), deviseEcrite(currency) });
}

QString formatMoneyWhole(double amount, const QString& currency)
{
    return texteEnMorceaux({ formatAmountWhole(amount), deviseEcrite(currency) });
}

QString formatAmountExact(double amount)
{
    if (!std::isfinite(amount))
        return kNonFini;
    const double centimes = enCentimes(amount);
    if (estMultipleDeCent(centimes))
        return formatAmountWhole(centimes / 100.0);
    return formatAmount(centimes / 100.0);
}

QString formatAmount(double amount)
{
    if (!std::isfinite(amount))
        return kNonFini;
    // Rounded here, halves away from zero: printf's own rounding would write 1.005 as 1,00.
    const QString texte = QString::number(std::fabs(enCentimes(amount)) / 100.0, 'f', 2);
    const qsizetype point = texte.indexOf(QLatin1Char('.'));
    // A negative amount that rounds to 0,00 shows no sign.
    const bool negatif = amount < 0 && !estToutZero(texte);
    return (negatif ? QStringLiteral("-") : QString()) + grouperChiffres(texte.left(point)) + QLatin1Char(',')
        + texte.mid(point + 1);
}

QString formatAmountWhole(double amount)
{
    if (!std::isfinite(amount))
        return kNonFini;
    const double entier = arrondiEntier(std::fabs(amount));
    const bool negatif = amount < 0 && entier != 0.0;
    return (negatif ? QStringLiteral("-") : QString()) + grouperChiffres(chiffresEntiers(entier));
}

QString formatAmountForInput(double amount)
{
    // An unreadable value leaves the field empty, which the field reads as 0.
    if (!std::isfinite(amount))
        return QString();
    // Plain digits and a full stop ("1234.50"), which the typed-number reader reads back as well as "1 234,50".
    const double centimes = enCentimes(amount);
    if (centimes == 0)
        return QStringLiteral("0");
    const QString sign = centimes < 0 ? QStringLiteral("-") : QString();
    const double absolute = std::fabs(centimes);
    if (estMultipleDeCent(centimes))
        return sign + QString::number(absolute / 100.0, 'f', 0);
    return sign + QString::number(absolute / 100.0, 'f', 2);
}

QString formatQuantity(double quantity)
{
    if (!std::isfinite(quantity))
        return kNonFini;
    QString texte = QString::number(quantity, 'f', 3);
    if (texte.contains(QLatin1Char('.'))) {
        while (texte.endsWith(QLatin1Char('0')))
            texte.chop(1);
        if (texte.endsWith(QLatin1Char('.')))
            texte.chop(1);
    }
    texte.replace(QLatin1Char('.'), QLatin1Char(','));
    return texte;
}
