/*
 * Reduces typed phone text to bare digits, then checks, groups or prefixes them. The other
 * functions all start from normalizePhoneDigits, directly or through isValidPhone, so a number
 * typed with spaces, dots or the country code is treated alike by validation, display and links.
 * Validity rests on the count of digits alone; the leading digit is not looked at.
 */
#include "core/formatting/phone_formatter.h"

QString normalizePhoneDigits(const QString& phone)
{
    QString chiffres;
    chiffres.reserve(phone.size());
    for (QChar c : phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            chiffres += c;
    }
    // "+237 699 12 34 56" holds 12 digits and leaves 699123456, while nine digits that happen to
    // begin with 237 stay whole.
    if (chiffres.size() == 12 && chiffres.startsWith(QLatin1String("237")))
        chiffres.remove(0, 3);
    return chiffres;
}

bool isValidPhone(const QString& phone)
{
    return normalizePhoneDigits(phone).size() == 9;
}

QString formatPhoneForDisplay(const QString& phone)
{
    const QString chiffres = normalizePhoneDigits(phone);
    if (chiffres.size() != 9)
        return phone;
    QString texte = chiffres.left(1);
    for (int i = 1; i < 9; i += 2)
        texte += QLatin1Char(' ') + chiffres.mid(i, 2);
    return texte;
}

std::optional<QString> internationalPhoneDigits(const QString& phone)
{
    const QString chiffres = normalizePhoneDigits(phone);
    if (chiffres.size() != 9)
        return std::nullopt;
    return QStringLiteral("237") + chiffres;
}

std::optional<QString> validatePhone(const QString& text, bool required)
{
    const QString saisi = text.trimmed();
    if (saisi.isEmpty()) {
        if (required)
            return QStringLiteral("Le numéro de téléphone est obligatoire.");
        return std::nullopt;
    }
    if (!isValidPhone(saisi))
        return QStringLiteral("Entrez un numéro de téléphone valide (9 chiffres, ex. 6XX XXX XXX).");
    return std::nullopt;
}
