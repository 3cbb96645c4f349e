/*
 * Strips a typed phone number down to its bare form and matches only that form, so separators
 * never count towards the length.
 */
#include "core/validation/phone_format.h"

const QRegularExpression& phoneFormat()
{
    static const QRegularExpression format(QStringLiteral("^\\+?[0-9]{8,15}$"));
    return format;
}

QString phoneSansSeparateurs(const QString& phone)
{
    QString texte;
    const QString saisi = phone.trimmed();
    texte.reserve(saisi.size());
    for (QChar c : saisi) {
        if (c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('(')
            || c == QLatin1Char(')'))
            continue;
        texte += c;
    }
    // Done once the separators are gone, so "(00) 33 1 23 45 67 89" also becomes "+33123456789"; a
    // single leading 0 stays.
    if (texte.startsWith(QLatin1String("00")))
        texte.replace(0, 2, QStringLiteral("+"));
    return texte;
}

bool isValidAccountPhone(const QString& phone)
{
    return phoneFormat().match(phoneSansSeparateurs(phone)).hasMatch();
}
