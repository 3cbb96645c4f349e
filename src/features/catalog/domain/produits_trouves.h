#pragma once

#include "features/catalog/domain/product.h"

#include <QList>
#include <iterator>
#include <optional>

// The products a search found, as positions in a list shared with the local copy: a search that finds most of
// a large catalogue copies none of its products. Read like a list of products.
class ProduitsTrouves
{
public:
    ProduitsTrouves() = default;
    // All of these products.
    explicit ProduitsTrouves(QList<Product> produits) : m_source(std::move(produits)) { }
    // The products of `source` at these positions, in their order.
    ProduitsTrouves(QList<Product> source, QList<int> positions)
        : m_source(std::move(source)), m_positions(std::move(positions))
    {
    }

    qsizetype size() const { return m_positions ? m_positions->size() : m_source.size(); }
    bool isEmpty() const { return size() == 0; }
    const Product& at(qsizetype i) const { return m_positions ? m_source.at(m_positions->at(i)) : m_source.at(i); }

    // The list the positions point into, and the positions (none: the whole list).
    const QList<Product>& source() const { return m_source; }
    const std::optional<QList<int>>& positions() const { return m_positions; }

    // The products as a list of their own (shared, not copied, when they are the whole source).
    QList<Product> enListe() const;

    // The same products in the same order.
    bool operator==(const ProduitsTrouves& autre) const;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Product;
        using difference_type = qsizetype;
        using pointer = const Product*;
        using reference = const Product&;

        const_iterator() = default;
        const_iterator(const ProduitsTrouves* produits, qsizetype i) : m_produits(produits), m_i(i) { }
        const Product& operator*() const { return m_produits->at(m_i); }
        const Product* operator->() const { return &m_produits->at(m_i); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator avant = *this;
            ++m_i;
            return avant;
        }
        bool operator==(const const_iterator& autre) const { return m_i == autre.m_i; }

    private:
        const ProduitsTrouves* m_produits = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

private:
    QList<Product> m_source;
    std::optional<QList<int>> m_positions;
};
