#pragma once

#include <QString>

// The checks that the account and shop forms share; each returns the error to show, empty when valid.

// "Champ obligatoire" when the text is empty once trimmed.
QString erreurChampObligatoire(const QString& text);
// A password that must be given (never trimmed): "Champ obligatoire" when empty.
QString erreurMotDePasseObligatoire(const QString& password);
// A new password: "Champ obligatoire" when empty, "Au moins 8 caractères" under 8 characters (never trimmed).
QString erreurNouveauMotDePasse(const QString& password);
// "Les mots de passe ne correspondent pas" unless the confirmation is exactly the password.
QString erreurConfirmation(const QString& confirmation, const QString& password);
