/*
 * Builds a readable name for a user from whatever is known, or gives none. greetingName tries the
 * first and last names, then displayNameFromEmail, then the phone, and a text made only of blanks
 * counts as missing.
 */
#include "core/formatting/user_display_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool estRenseigne(const std::optional<QString>& texte)
{
    return texte && !texte->trimmed().isEmpty();
}

} // namespace

std::optional<QString> displayNameFromEmail(const std::optional<QString>& email)
{
    if (!email)
        return std::nullopt;
    QString local = email->trimmed().section(QLatin1Char('@'), 0, 0).section(QLatin1Char('+'), 0, 0);
    static const QRegularExpression separateurs(QStringLiteral("[._-]+"));
    local.replace(separateurs, QStringLiteral(" "));
    QStringList morceaux;
    // Skipping empty parts drops the blanks left by separators at either end: ".jean_paul" gives
    // "Jean Paul". Only the first letter of a piece is raised; the rest keeps its case.
    for (const QString& morceau : local.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        morceaux << morceau.left(1).toUpper() + morceau.mid(1);
    if (morceaux.isEmpty())
        return std::nullopt;
    return morceaux.join(QLatin1Char(' '));
}

std::optional<QString> greetingName(const std::optional<QString>& email, const std::optional<QString>& firstName,
    const std::optional<QString>& lastName, const std::optional<QString>& phone)
{
    QStringList noms;
    if (estRenseigne(firstName))
        noms << *firstName;
    if (estRenseigne(lastName))
        noms << *lastName;
    if (!noms.isEmpty())
        return noms.join(QLatin1Char(' '));
    if (auto nom = displayNameFromEmail(email))
        return nom;
    if (estRenseigne(phone))
        return phone->trimmed();
    return std::nullopt;
}
