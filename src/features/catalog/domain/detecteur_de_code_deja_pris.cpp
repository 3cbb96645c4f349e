/*
 * Finds the product that carries a code by searching an index built without the excluded product,
 * and returns the first match.
 */
#include "features/catalog/domain/detecteur_de_code_deja_pris.h"

std::optional<Product> DetecteurDeCodeDejaPris::quiPorte(
    const QList<Product>& produits, const QString& code, const std::optional<QString>& sauf)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // Holding m_produits keeps its storage shared, so a caller that edits its own list detaches to
    // a new address and fails this test.
    const bool memeListe
        = m_index && produits.constData() == m_produits.constData() && produits.size() == m_produits.size();
    if (!memeListe || sauf != m_sauf) {
        QList<Product> autres;
        autres.reserve(produits.size());
        for (const Product& produit : produits) {
            if (!sauf || produit.id != *sauf)
                autres.append(produit);
        }
        m_index.emplace(autres, QList<ProductVariant>());
        m_produits = produits;
        m_sauf = sauf;
    }
    const QList<CodeTrouve> trouves = m_index->trouver(code);
    if (trouves.isEmpty())
        return std::nullopt;
    return trouves.first().produit;
}
