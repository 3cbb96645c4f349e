#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_list.h"

#include <QList>
#include <optional>

// The products a search found, as positions in a list shared with the local copy: a search that finds most of
// a large catalogue copies none of its products. Read like a list of products.
class ProduitsTrouves
{
public:
    ProduitsTrouves() = default;
    // All of these products.
    explicit ProduitsTrouves(ProductList produits) : m_source(std::move(produits)) { }
    // The products of `source` at these positions, in their order.
    ProduitsTrouves(ProductList source, QList<int> positions)
        : m_source(std::move(source)), m_positions(std::move(positions))
    {
    }

    qsizetype size() const { return m_positions ? m_positions->size() : m_source.size(); }
    bool isEmpty() const { return size() == 0; }
    const Product& at(qsizetype i) const { return m_positions ? m_source.at(m_positions->at(i)) : m_source.at(i); }

    // The list the positions point into, and the positions (none: the whole list).
    const ProductList& source() const { return m_source; }
    const std::optional<QList<int>>& positions() const { return m_positions; }

    // The products as a list of their own (shared, not copied, when they are the whole source and none is replaced).
    QList<Product> enListe() const;
    // The same as a product list, reading the source in place: none copied.
    ProductList asProductList() const { return m_positions ? m_source.keeping(*m_positions) : m_source; }

    // Those of these products that `keep` keeps, as positions in the same source: these themselves when it
    // keeps them all.
    template <typename Keep> ProduitsTrouves keeping(Keep keep) const
    {
        QList<int> positions;
        for (qsizetype i = 0; i < size(); ++i) {
            if (keep(at(i)))
                positions.append(m_positions ? m_positions->at(i) : int(i));
        }
        if (positions.size() == size())
            return *this;
        return ProduitsTrouves(m_source, std::move(positions));
    }

    // The same products in the same order.
    bool operator==(const ProduitsTrouves& autre) const;

    using const_iterator = ProductsByPosition<ProduitsTrouves>;
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

private:
    ProductList m_source;
    std::optional<QList<int>> m_positions;
};
