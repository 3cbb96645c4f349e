/*
 * Writes dates and times as fixed French text, and as year-first text for the API, without
 * consulting any locale. The longer forms are built from the shorter ones, so a change to the day
 * or month part shows in each text that contains it.
 */
#include "core/formatting/date_format.h"

namespace {

// Pads without ever cutting: 7 gives "07", 12 stays "12".
QString deuxChiffres(int valeur)
{
    return QString::number(valeur).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString nomDuMois(int mois)
{
    static const QStringList noms = {
        QStringLiteral("janvier"),
        QStringLiteral("février"),
        QStringLiteral("mars"),
        QStringLiteral("avril"),
        QStringLiteral("mai"),
        QStringLiteral("juin"),
        QStringLiteral("juillet"),
        QStringLiteral("août"),
        QStringLiteral("septembre"),
        QStringLiteral("octobre"),
        QStringLiteral("novembre"),
        QStringLiteral("décembre"),
    };
    // An invalid QDate has month 0, which gives an empty name here instead of an index of -1.
    if (mois < 1 || mois > 12)
        return QString();
    return noms.at(mois - 1);
}

QString formatDate(const QDate& date)
{
    // The year is not padded, and an invalid date gives "00/00/0".
    return deuxChiffres(date.day()) + QLatin1Char('/') + deuxChiffres(date.month()) + QLatin1Char('/')
        + QString::number(date.year());
}

QString formatDate(const QDateTime& instant)
{
    return formatDate(instant.date());
}

QString formatTime(const QTime& time)
{
    return deuxChiffres(time.hour()) + QLatin1Char(':') + deuxChiffres(time.minute());
}

QString formatTime(const QDateTime& instant)
{
    return formatTime(instant.time());
}

QString formatDateTime(const QDateTime& instant)
{
    return formatDate(instant) + QLatin1Char(' ') + formatTime(instant);
}

QString formatJourMois(const QDate& date)
{
    // Only the first of the month takes the ordinal form.
    const QString jour = date.day() == 1 ? QStringLiteral("1er") : QString::number(date.day());
    return jour + QLatin1Char(' ') + nomDuMois(date.month());
}

QString formatDateEnLettres(const QDate& date)
{
    return formatJourMois(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString texteDuJour(const QDate& date)
{
    // Padding the year to four digits keeps these texts in date order when they are sorted as
    // text.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
