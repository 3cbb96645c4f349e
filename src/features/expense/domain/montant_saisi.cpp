#include "features/expense/domain/montant_saisi.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Plain decimal digits only: "inf", "nan" and exponents never make a number.
std::optional<double> lireDecimal(const QString& texte)
{
    static const QString permis = QStringLiteral("0123456789.+-");
    for (const QChar c : texte)
        if (!permis.contains(c))
            return std::nullopt;
    bool ok = false;
    const double valeur = texte.toDouble(&ok);
    if (!ok || !std::isfinite(valeur))
        return std::nullopt;
    return valeur;
}

std::optional<double> lirePositif(const QString& texte)
{
    const std::optional<double> valeur = lireDecimal(texte);
    if (!valeur || *valeur <= 0)
        return std::nullopt;
    return valeur;
}

} // namespace

std::optional<double> lireNombreSaisi(const QString& texte)
{
    QString lu = texte.trimmed();
    lu.replace(QLatin1Char(','), QLatin1Char('.'));
    return lireDecimal(lu);
}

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
