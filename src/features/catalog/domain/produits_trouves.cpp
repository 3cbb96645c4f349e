#include "features/catalog/domain/produits_trouves.h"

QList<Product> ProduitsTrouves::enListe() const
{
    if (!m_positions)
        return m_source.toList();
    QList<Product> liste;
    liste.reserve(m_positions->size());
    for (const int position : *m_positions)
        liste.append(m_source.at(position));
    return liste;
}

bool ProduitsTrouves::operator==(const ProduitsTrouves& autre) const
{
    if (size() != autre.size())
        return false;
    // Positions in one source: equal positions are equal products, without comparing them field by field.
    if (m_source.isSharedWith(autre.m_source) && m_positions == autre.m_positions)
        return true;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!(at(i) == autre.at(i)))
            return false;
    }
    return true;
}
