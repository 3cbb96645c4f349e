/*
 * Spells amounts in French words. An amount is first rounded to whole francs or to cents, then its
 * whole part is cut into groups of three digits, each spelled by moinsDeMille and moinsDeCent.
 * Values too large for the words are written as digits.
 */
#include "core/formatting/montant_en_lettres.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"

#include <cmath>

namespace {

// Below this limit the count of milliards is at most 999, which moinsDeMille can spell.
constexpr qint64 kLimiteEnLettres = 1'000'000'000'000LL;

// The index is the value, 0 to 16; 17 to 19 are composed from "dix-".
const char* const kUnites[] = {
    "zéro",
    "un",
    "deux",
    "trois",
    "quatre",
    "cinq",
    "six",
    "sept",
    "huit",
    "neuf",
    "dix",
    "onze",
    "douze",
    "treize",
    "quatorze",
    "quinze",
    "seize",
};

// Indexed by the tens digit, 2 to 6; from 70 up the words build on sixty and eighty.
const char* const kDizaines[] = { nullptr, nullptr, "vingt", "trente", "quarante", "cinquante", "soixante" };

QString unite(int v)
{
    return QString::fromUtf8(kUnites[v]);
}

// Takes r from 0 to 99. The flag drops the "s" of "quatre-vingts" before "mille".
QString moinsDeCent(int r, bool quatreVingtInvariable)
{
    if (r <= 16)
        return unite(r);
    if (r < 20)
        return QStringLiteral("dix-") + unite(r - 10);
    if (r < 70) {
        const QString dizaine = QString::fromLatin1(kDizaines[r / 10]);
        const int chiffre = r % 10;
        if (chiffre == 0)
            return dizaine;
        if (chiffre == 1)
            return dizaine + QStringLiteral(" et un");
        return dizaine + QLatin1Char('-') + unite(chiffre);
    }
    if (r < 80) {
        if (r == 71)
            return QStringLiteral("soixante et onze");
        // The remainder runs from 10 to 19: 75 gives "soixante-quinze", 78 gives
        // "soixante-dix-huit".
        return QStringLiteral("soixante-") + moinsDeCent(r - 60, quatreVingtInvariable);
    }
    if (r == 80)
        return quatreVingtInvariable ? QStringLiteral("quatre-vingt") : QStringLiteral("quatre-vingts");
    // No "et" here, unlike 21 or 71: 81 gives "quatre-vingt-un", 91 "quatre-vingt-onze".
    return QStringLiteral("quatre-vingt-") + moinsDeCent(r - 80, quatreVingtInvariable);
}

// "cent" takes an "s" only when multiplied and last: 200 gives "deux cents", 203 "deux cent
// trois", and 200 000 "deux cent mille". Zero gives an empty text, so callers skip empty groups.
QString moinsDeMille(int v, bool devantMille)
{
    const int h = v / 100;
    const int r = v % 100;
    QStringList morceaux;
    if (h == 1)
        morceaux << QStringLiteral("cent");
    else if (h >= 2)
        morceaux << unite(h) + QStringLiteral(" cent") + (r == 0 && !devantMille ? QStringLiteral("s") : QString());
    if (r > 0)
        morceaux << moinsDeCent(r, devantMille);
    return morceaux.join(QLatin1Char(' '));
}

// Needs n from 1 up to below the limit. 1 234 567 splits into 1, 234 and 567: "un million deux
// cent trente-quatre mille cinq cent soixante-sept".
QString positifEnLettres(qint64 n)
{
    const int milliards = int(n / 1'000'000'000LL);
    const int millions = int((n / 1'000'000LL) % 1000);
    const int milliers = int((n / 1000) % 1000);
    const int unites = int(n % 1000);
    QStringList morceaux;
    if (milliards > 0)
        morceaux << moinsDeMille(milliards, false) + QStringLiteral(" milliard") + marqueDuPluriel(milliards);
    if (millions > 0)
        morceaux << moinsDeMille(millions, false) + QStringLiteral(" million") + marqueDuPluriel(millions);
    // One thousand is "mille" alone, never "un mille".
    if (milliers == 1)
        morceaux << QStringLiteral("mille");
    else if (milliers > 1)
        morceaux << moinsDeMille(milliers, true) + QStringLiteral(" mille");
    if (unites > 0)
        morceaux << moinsDeMille(unites, false);
    return morceaux.join(QLatin1Char(' '));
}

// Words of a whole value held as a double, so that amounts beyond 64 bits are written as digits, not wrapped.
QString entierEnLettres(double entier)
{
    // Compared as a double first, because converting one beyond the range of qint64 is undefined.
    if (std::fabs(entier) < double(kLimiteEnLettres))
        return nombreEnLettres(qint64(entier));
    const QString chiffres = QString::number(std::fabs(entier), 'f', 0);
    return entier < 0 ? QStringLiteral("moins ") + chiffres : chiffres;
}

} // namespace

QString nombreEnLettres(qint64 n)
{
    if (n < 0) {
        // The digits of n without their sign: |n| itself may not fit in 64 bits.
        if (n <= -kLimiteEnLettres)
            return QStringLiteral("moins ") + QString::number(n).mid(1);
        return QStringLiteral("moins ") + nombreEnLettres(-n);
    }
    if (n == 0)
        return unite(0);
    if (n >= kLimiteEnLettres)
        return QString::number(n);
    return positifEnLettres(n);
}

QString montantEnLettres(const QString& currency, double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("montant indéterminé");
    if (estFrancCfa(currency)) {
        const double k = arrondiEntier(amount);
        // Tested after rounding: 0 and 1 take "franc", while 1,5 becomes 2 and takes "francs".
        const bool singulier = k >= -1 && k <= 1;
        return entierEnLettres(k) + (singulier ? QStringLiteral(" franc") : QStringLiteral(" francs"));
    }
    // Rounding the whole amount to cents first carries into the units: 1,999 EUR is 200 cents,
    // "deux euros", with no cents left over.
    const double centimes = enCentimes(amount);
    const double entier = std::trunc(centimes / 100.0);
    const int reste = int(std::fmod(std::fabs(centimes), 100.0));
    const bool pluriel = std::fabs(entier) >= 2;
    QString uniteMonetaire = currency;
    if (currency == QLatin1String("EUR"))
        uniteMonetaire = pluriel ? QStringLiteral("euros") : QStringLiteral("euro");
    else if (currency == QLatin1String("USD"))
        uniteMonetaire = pluriel ? QStringLiteral("dollars") : QStringLiteral("dollar");
    // A negative amount under one unit keeps its sign before "zéro".
    const QString signe = centimes < 0 && entier == 0 ? QStringLiteral("moins ") : QString();
    QString texte = signe + entierEnLettres(entier) + QLatin1Char(' ') + uniteMonetaire;
    if (reste != 0)
        texte += QLatin1Char(' ') + nombreEnLettres(reste);
    return texte;
}

// The number that the words of montantEnLettres state, rounded the same way: 1,005 EUR gives 1,01
// and 2,5 XAF gives 3. A value that is not finite gives 0.
double montantParle(const QString& currency, double amount)
{
    if (!std::isfinite(amount))
        return 0;
    if (estFrancCfa(currency))
        return arrondiEntier(amount);
    return enCentimes(amount) / 100.0;
}
