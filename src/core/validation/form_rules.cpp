/*
 * Form checks that return a null string for valid input and a French message otherwise; passwords
 * are not trimmed, so one made of spaces counts as given.
 */
#include "core/validation/form_rules.h"

namespace {

const QString obligatoire = QStringLiteral("Champ obligatoire");

} // namespace

QString erreurChampObligatoire(const QString& text)
{
    return text.trimmed().isEmpty() ? obligatoire : QString();
}

QString erreurMotDePasseObligatoire(const QString& password)
{
    return password.isEmpty() ? obligatoire : QString();
}

QString erreurNouveauMotDePasse(const QString& password)
{
    // Tested before the length, so an untouched field reads as missing rather than too short.
    if (password.isEmpty())
        return obligatoire;
    return password.size() < 8 ? QStringLiteral("Au moins 8 caractères") : QString();
}

QString erreurConfirmation(const QString& confirmation, const QString& password)
{
    // Two empty strings match, so emptiness is left to the password's own check.
    return confirmation == password ? QString() : QStringLiteral("Les mots de passe ne correspondent pas");
}
