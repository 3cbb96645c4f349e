/*
 * Centres a form in a width-limited column and can wrap that column in a scroll area. The scroll
 * area is outside the width limit, unlike in CenteredFormScaffold.
 */
#include "shared/widgets/colonne_de_formulaire.h"

#include "shared/widgets/zone_defilante.h"

#include <QScrollArea>

ColonneDeFormulaire::ColonneDeFormulaire(QWidget* content, int maxWidth, QWidget* parent)
    : BoiteBornee(content, maxWidth, Qt::AlignHCenter, parent)
{
}

QScrollArea* ColonneDeFormulaire::defilante(QWidget* content, int maxWidth)
{
    return zoneDefilante(new ColonneDeFormulaire(content, maxWidth));
}

#include "moc_colonne_de_formulaire.cpp"
