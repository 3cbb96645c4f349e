#include "shared/widgets/colonne_de_formulaire.h"

ColonneDeFormulaire::ColonneDeFormulaire(QWidget* content, int maxWidth, QWidget* parent)
    : BoiteBornee(content, maxWidth, Qt::AlignHCenter, parent)
{
}

#include "moc_colonne_de_formulaire.cpp"
