/*
 * Writes a date with fixed widths, whatever the locale: 7 November 2025 gives "2025-11-07".
 */
#include "features/expense/domain/texte_du_jour.h"

QString texteDuJour(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
