/*
 * Chooses singular or plural with the test n >= 2, so a negative count takes the singular too.
 */
#include "core/formatting/pluriel.h"

QString marqueDuPluriel(qint64 n)
{
    return n >= 2 ? QStringLiteral("s") : QString();
}

QString nombreEtMot(qint64 n, const QString& mot)
{
    return nombreEtMot(n, mot, mot + QLatin1Char('s'));
}

QString nombreEtMot(qint64 n, const QString& singulier, const QString& pluriel)
{
    return QString::number(n) + QLatin1Char(' ') + (n >= 2 ? pluriel : singulier);
}
