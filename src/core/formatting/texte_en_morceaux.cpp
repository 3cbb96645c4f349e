/*
 * Trims each piece before testing it, so a piece of blanks adds no double space.
 */
#include "core/formatting/texte_en_morceaux.h"

QString texteEnMorceaux(const QStringList& morceaux)
{
    QStringList gardes;
    for (const QString& morceau : morceaux)
        if (const QString net = morceau.trimmed(); !net.isEmpty())
            gardes << net;
    return gardes.join(QLatin1Char(' '));
}
