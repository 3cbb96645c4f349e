/*
 * Reads numbers out of JSON values and turns a missing or wrongly typed one into an ArgumentError
 * whose French text names the key. The optional readers settle absence first and then hand over to
 * the required ones, so a value that is present but of the wrong type is still refused.
 */
#include "features/expense/domain/champs_equipe.h"

#include "core/errors/app_errors.h"

#include <cmath>

namespace champs_equipe {

void manquantOuInvalide(const QString& cle)
{
    throw ArgumentError(QStringLiteral("Champ « ") + cle + QStringLiteral(" » manquant ou invalide."));
}

double nombreRequis(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction&)
{
    if (!valeur.isDouble())
        manquantOuInvalide(cle);
    return valeur.toDouble();
}

int entierRequis(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction&)
{
    // The fraction is dropped, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return int(std::trunc(nombreRequis(valeur, cle)));
}

std::optional<double> nombreFacultatif(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction&)
{
    if (champs_json::absent(valeur))
        return std::nullopt;
    return nombreRequis(valeur, cle);
}

int entierOuZero(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction&)
{
    return champs_json::absent(valeur) ? 0 : entierRequis(valeur, cle);
}

} // namespace champs_equipe
