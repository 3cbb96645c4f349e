#include "shared/widgets/colonne_de_formulaire.h"

#include <QScrollArea>

ColonneDeFormulaire::ColonneDeFormulaire(QWidget* content, int maxWidth, QWidget* parent)
    : BoiteBornee(content, maxWidth, Qt::AlignHCenter, parent)
{
}

QScrollArea* ColonneDeFormulaire::defilante(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ColonneDeFormulaire(content));
    return scroll;
}

#include "moc_colonne_de_formulaire.cpp"
