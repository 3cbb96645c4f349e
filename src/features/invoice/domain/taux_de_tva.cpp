/*
 * Checks, reads and formats the VAT rate typed in the settings form. The check works on a copy
 * with "," turned into ".", so both separators follow one path.
 */
#include "features/invoice/domain/taux_de_tva.h"

#include "core/formatting/taux_format.h"
#include "core/validation/nombre_saisi.h"

#include <QRegularExpression>

namespace {

QString texteNormalise(const QString& texte)
{
    QString normalise = texte.trimmed();
    normalise.replace(QLatin1Char(','), QLatin1Char('.'));
    return normalise;
}

} // namespace

QString validerTauxTva(const QString& texte)
{
    // Digits must come first, so "-5" and ".5" are refused, while "19." passes.
    static const QRegularExpression forme(QStringLiteral("^\\d+(\\.\\d*)?$"));
    const QString normalise = texteNormalise(texte);
    const std::optional<double> taux = lireNombreSaisi(normalise);
    if (!taux || !forme.match(normalise).hasMatch())
        return QStringLiteral("Indiquez le taux, ex. 19,25");
    if (*taux <= 0 || *taux >= 100)
        return QStringLiteral("Entre 0 et 100 %");
    // Trailing zeros go before the count: "19,250" leaves "25" and passes, "19,255" keeps three
    // digits and is refused.
    const qsizetype point = normalise.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        QString decimales = normalise.mid(point + 1);
        while (decimales.endsWith(QLatin1Char('0')))
            decimales.chop(1);
        if (decimales.size() >= 3)
            return QStringLiteral("Deux décimales au plus");
    }
    return {};
}

std::optional<double> tauxTvaSaisi(const QString& texte)
{
    return lireNombreSaisi(texte);
}

QString formatTaux(double taux)
{
    return texteDuTaux(taux);
}
