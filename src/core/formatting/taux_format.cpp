#include "core/formatting/taux_format.h"

#include <QLocale>
#include <cmath>

QString texteDuTaux(double taux, QChar separateur)
{
    if (taux == std::trunc(taux))
        return QString::number(qint64(taux));
    QString texte = QString::number(taux, 'g', QLocale::FloatingPointShortest);
    texte.replace(QLatin1Char('.'), separateur);
    return texte;
}
