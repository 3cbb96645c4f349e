/*
 * Reduces a trimmed name to its first character, in upper case.
 */
#include "features/expense/presentation/initiale_du_nom.h"

QString initialeDuNom(const QString& nom)
{
    const QString net = nom.trimmed();
    return net.isEmpty() ? QStringLiteral("?") : net.left(1).toUpper();
}
