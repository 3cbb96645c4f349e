#include "core/validation/nombre_saisi.h"

#include <QRegularExpression>
#include <cmath>

std::optional<double> lireNombreSaisi(const QString& texte)
{
    // Groups after the first hold exactly three digits: "1 50" is a slip, not a hundred and fifty.
    static const QRegularExpression forme(
        QStringLiteral("^([-+]?)(\\d{1,3}(?:[ \\x{00A0}\\x{202F}]\\d{3})+|\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch lu = forme.match(texte.trimmed());
    // Both digit parts may be empty in the pattern, so "", "+" and "," match it and are refused
    // here, while ",5" and "5," pass.
    if (!lu.hasMatch() || (lu.capturedLength(2) == 0 && lu.capturedLength(3) == 0))
        return std::nullopt;
    QString chiffres = lu.captured(1) + lu.captured(2);
    chiffres.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (lu.capturedLength(3) > 0)
        chiffres += QLatin1Char('.') + lu.captured(3);
    bool ok = false;
    const double valeur = chiffres.toDouble(&ok);
    // Digits alone can still overflow a double: a number some 400 digits long is refused here.
    if (!ok || !std::isfinite(valeur))
        return std::nullopt;
    return valeur;
}
