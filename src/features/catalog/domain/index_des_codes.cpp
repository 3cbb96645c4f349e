/*
 * Finds the products, active parts and active variants that carry a scanned code. Building gives
 * every code a position: m_porteurs holds at that position the list indices of the item that owns
 * the code, and m_table turns a text into positions. A lookup goes from text to positions, then to
 * copies of the items. The stored indices only make sense against lists laid out as they were when
 * indexed, so m_produits, m_variantes and the two index members must change together.
 */
#include "features/catalog/domain/index_des_codes.h"

#include <QSet>
#include <algorithm>

QString CodeTrouve::libelle() const
{
    static const QString tiret = QStringLiteral(" \u2014 ");
    if (variante)
        return produit.name + tiret + variante->label();
    if (partie)
        return produit.name + tiret + partie->name;
    return produit.name;
}

IndexDesCodes::IndexDesCodes(const ProductList& produits, const QList<ProductVariant>& variantes)
    : m_produits(produits), m_variantes(variantes)
{
    indexAll();
}

IndexDesCodes::IndexDesCodes(
    const ProductList& produits, const QList<ProductVariant>& variantes, const IndexDesCodes& previous)
    : m_produits(produits), m_variantes(variantes)
{
    // The index stores list positions, so it can be taken over only when the same codes sit at the
    // same places. Names, prices and stock are still read from the new lists.
    if (!previous.sameCodes(produits, variantes)) {
        indexAll();
        return;
    }
    // Implicitly shared: the positions and the table are not copied.
    m_porteurs = previous.m_porteurs;
    m_table = previous.m_table;
}

// Compares place by place, not as sets: the same products in another order give false, because the
// stored indices would then point at other items.
bool IndexDesCodes::sameCodes(const ProductList& produits, const QList<ProductVariant>& variantes) const
{
    if (produits.size() != m_produits.size() || variantes.size() != m_variantes.size())
        return false;
    for (qsizetype i = 0; i < produits.size(); ++i) {
        const Product& a = produits.at(i);
        const Product& b = m_produits.at(i);
        if (a.id != b.id || a.barcode != b.barcode || a.parts.size() != b.parts.size())
            return false;
        for (qsizetype j = 0; j < a.parts.size(); ++j) {
            if (a.parts.at(j).active != b.parts.at(j).active || a.parts.at(j).barcode != b.parts.at(j).barcode)
                return false;
        }
    }
    for (qsizetype v = 0; v < variantes.size(); ++v) {
        const ProductVariant& a = variantes.at(v);
        const ProductVariant& b = m_variantes.at(v);
        if (a.productId != b.productId || a.active != b.active || a.barcode != b.barcode)
            return false;
    }
    return true;
}

void IndexDesCodes::indexAll()
{
    // Added a round at a time, in their order: a whole catalogue's list of codes beside the index it builds was
    // megabytes more at the counter's peak.
    static constexpr qsizetype kCodesPerRound = 16384;
    QList<std::pair<QString, int>> codesToAdd;
    // The owner is appended before its code is queued, so the number paired with the code is the
    // owner's index in m_porteurs: 0 for the first code, 1 for the next. An item without a code
    // takes no number.
    const auto ajouter = [this, &codesToAdd](const std::optional<QString>& code, Porteur porteur) {
        if (!code)
            return;
        m_porteurs.append(porteur);
        codesToAdd.append({ *code, int(m_porteurs.size() - 1) });
        if (codesToAdd.size() == kCodesPerRound) {
            m_table.addAll(codesToAdd);
            codesToAdd.clear();
        }
    };
    // An upper bound, since items without a code and inactive ones are counted too.
    qsizetype codes = m_produits.size() + m_variantes.size();
    // Read through const: a loop over the shared list would otherwise copy every product.
    for (const Product& produit : std::as_const(m_produits))
        codes += produit.parts.size();
    m_porteurs.reserve(codes);
    codesToAdd.reserve(std::min(codes, kCodesPerRound));
    m_table.reserver(codes);
    // The products the variants name, found by id: a few thousand of a catalogue's 100,000, so that indexing
    // holds no table of every product's id beside the one it builds.
    QSet<QString> named;
    for (const ProductVariant& variante : std::as_const(m_variantes))
        named.insert(variante.productId);
    QHash<QString, int> parId;
    parId.reserve(named.size());
    for (int i = 0; i < m_produits.size(); ++i) {
        const Product& produit = m_produits.at(i);
        // Done in the product pass, so parId is complete before the variants need it.
        if (named.contains(produit.id))
            parId.insert(produit.id, i);
        // -1 means "not a variant" or "not a part": the product at index 3 gives { 3, -1, -1 } and
        // its second part { 3, -1, 1 }.
        ajouter(produit.barcode, { i, -1, -1 });
        for (int j = 0; j < produit.parts.size(); ++j) {
            if (produit.parts.at(j).active)
                ajouter(produit.parts.at(j).barcode, { i, -1, j });
        }
    }
    for (int v = 0; v < m_variantes.size(); ++v) {
        const ProductVariant& variante = m_variantes.at(v);
        const auto it = parId.constFind(variante.productId);
        // A variant whose product is not in the list is skipped, as trouver needs a product for
        // each owner.
        if (it == parId.cend() || !variante.active)
            continue;
        ajouter(variante.barcode, { *it, v, -1 });
    }
    // Adds the last, incomplete round: of 20,000 codes, 16,384 are already in the table and 3,616
    // are added here.
    m_table.addAll(codesToAdd);
}

QList<CodeTrouve> IndexDesCodes::trouver(const QString& texte) const
{
    QList<CodeTrouve> trouves;
    for (int position : m_table.trouver(texte)) {
        const Porteur& porteur = m_porteurs.at(position);
        const Product& produit = m_produits.at(porteur.produit);
        CodeTrouve trouve { produit, std::nullopt, std::nullopt };
        if (porteur.variante >= 0)
            trouve.variante = m_variantes.at(porteur.variante);
        if (porteur.partie >= 0)
            trouve.partie = produit.parts.at(porteur.partie);
        trouves.append(std::move(trouve));
    }
    return trouves;
}

bool IndexDesCodes::contient(const QString& texte) const
{
    // Stops at the positions, so no product is copied, unlike in trouver.
    return !m_table.trouver(texte).isEmpty();
}
