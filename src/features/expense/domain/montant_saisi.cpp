/*
 * Reads a typed amount and gives none for unreadable text, zero or a negative number.
 */
#include "features/expense/domain/montant_saisi.h"

#include "core/validation/nombre_saisi.h"

std::optional<double> lireMontantDeDepense(const QString& texte)
{
    const std::optional<double> valeur = lireNombreSaisi(texte);
    if (!valeur || *valeur <= 0)
        return std::nullopt;
    return valeur;
}
