#include "features/expense/domain/montant_saisi.h"

#include <QRegularExpression>

namespace {

std::optional<double> lirePositif(const QString& texte)
{
    const std::optional<double> valeur = lireDecimal(texte);
    if (!valeur || *valeur <= 0)
        return std::nullopt;
    return valeur;
}

} // namespace

std::optional<double> lireMontantDeDepense(const QString& texte)
{
    QString lu = texte;
    lu.replace(QLatin1Char(','), QLatin1Char('.'));
    return lirePositif(lu.trimmed());
}

std::optional<double> lireMontantRecurrent(const QString& texte)
{
    QString lu = texte.trimmed();
    lu.replace(QLatin1Char(','), QLatin1Char('.'));
    lu.remove(QRegularExpression(QStringLiteral("\\s")));
    return lirePositif(lu);
}
