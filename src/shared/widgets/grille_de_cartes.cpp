/*
 * Hands its cards to a CardGridLayout, which places them and knows the column count; with no cards
 * the widget hides and takes no space.
 */
#include "shared/widgets/grille_de_cartes.h"

#include "shared/widgets/colonnes_de_cartes.h"

GrilleDeCartes::GrilleDeCartes(const QList<QWidget*>& cards, int spacing, int minColumn, QWidget* parent)
    : QWidget(parent), m_layout(new CardGridLayout(this, spacing, minColumn))
{
    for (QWidget* card : cards)
        m_layout->addWidget(card);
    setVisible(!cards.isEmpty());
}

int GrilleDeCartes::columnCount() const
{
    return m_layout->columnCount();
}

#include "moc_grille_de_cartes.cpp"
