/*
 * Cleans scanned codes and derives the forms under which they are compared. cleSouple starts from
 * nettoyerCodeLu, while the GTIN functions take the string as it is and expect it cleaned.
 * TableDeCodes applies these forms to stored codes and searched text alike, so a change here moves
 * both sides.
 */
#include "core/scan/code_lu.h"

#include <algorithm>

namespace {

bool estChiffreAscii(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool estLettreAscii(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// An ordinary space (0x20) is not matched: inside a code it stays, and only trimming removes it at
// the ends.
bool estParasite(char16_t c)
{
    return c <= 0x1F || c == 0x7F || (c >= 0x200B && c <= 0x200D) || c == 0xFEFF;
}

// True for an empty string; both callers check the length as well.
bool queDesChiffres(const QString& code)
{
    for (QChar c : code) {
        if (!estChiffreAscii(c))
            return false;
    }
    return true;
}

} // namespace

QString nettoyerCodeLu(const QString& texte)
{
    // Most codes hold no stray character: shared rather than rebuilt (an index cleans every code it holds).
    QString code;
    if (std::none_of(texte.cbegin(), texte.cend(), [](QChar c) { return estParasite(c.unicode()); })) {
        code = texte.trimmed();
    } else {
        code.reserve(texte.size());
        for (QChar c : texte) {
            if (!estParasite(c.unicode()))
                code += c;
        }
        code = code.trimmed();
    }
    // The size test guards the at() calls. "]C1 123" becomes "123", and "]C1" alone becomes empty.
    if (code.size() >= 3 && code.at(0) == QLatin1Char(']') && estLettreAscii(code.at(1))
        && (estLettreAscii(code.at(2)) || estChiffreAscii(code.at(2))))
        code = code.mid(3).trimmed();
    return code;
}

QString cleSouple(const QString& texte)
{
    const QString code = nettoyerCodeLu(texte).toUpper();
    const auto separateur = [](QChar c) {
        return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_')
            || c == QLatin1Char('/');
    };
    if (std::none_of(code.cbegin(), code.cend(), separateur))
        return code;
    QString cle;
    cle.reserve(code.size());
    for (QChar c : code) {
        if (!separateur(c))
            cle += c;
    }
    return cle;
}

bool estCodeGtin(const QString& code)
{
    return code.size() >= 8 && code.size() <= 14 && queDesChiffres(code);
}

QString versGtin14(const QString& code)
{
    // Pads without cutting: 12345670 becomes 00000012345670, and a longer code comes back
    // unchanged.
    return code.rightJustified(14, QLatin1Char('0'));
}

bool estGtinValide(const QString& code)
{
    const qsizetype n = code.size();
    if ((n != 8 && n != 12 && n != 13 && n != 14) || !queDesChiffres(code))
        return false;
    int somme = 0;
    // From the digit next to the check digit, weights 3 and 1 alternate.
    for (qsizetype i = n - 2, rang = 0; i >= 0; --i, ++rang)
        somme += code.at(i).digitValue() * (rang % 2 == 0 ? 3 : 1);
    // For 12345670 the sum is 21+6+15+4+9+2+3 = 60; the outer % 10 turns 10 into 0, which matches
    // the last digit.
    const int controle = (10 - somme % 10) % 10;
    return code.at(n - 1).digitValue() == controle;
}
