#pragma once

#include <QChar>
#include <QString>

// A rate as people write it: a whole rate without decimals ("5", "18"), any other with the shortest digits
// that read back as the same number ("2,5", "19,25"), the decimal point written as `separateur`.
QString texteDuTaux(double taux, QChar separateur = QLatin1Char(','));
