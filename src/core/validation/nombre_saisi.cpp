#include "core/validation/nombre_saisi.h"

#include <cmath>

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

std::optional<double> lireNombreSaisi(const QString& texte)
{
    QString lu = texte.trimmed();
    lu.replace(QLatin1Char(','), QLatin1Char('.'));
    return lireDecimal(lu);
}
