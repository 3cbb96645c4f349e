#pragma once

#include "features/catalog/domain/product.h"

#include <QList>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A forward iterator over the products of a list read by their positions (`at`).
template <typename List> class ProductsByPosition
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Product;
    using difference_type = qsizetype;
    using pointer = const Product*;
    using reference = const Product&;

    ProductsByPosition() = default;
    ProductsByPosition(const List* list, qsizetype i) : m_list(list), m_i(i) { }
    const Product& operator*() const { return m_list->at(m_i); }
    const Product* operator->() const { return &m_list->at(m_i); }
    ProductsByPosition& operator++()
    {
        ++m_i;
        return *this;
    }
    ProductsByPosition operator++(int)
    {
        ProductsByPosition before = *this;
        ++m_i;
        return before;
    }
    bool operator==(const ProductsByPosition& other) const { return m_i == other.m_i; }

private:
    const List* m_list = nullptr;
    qsizetype m_i = 0;
};

// A list of products shared with the local copy, a few of them replaced (their stock corrected by the unsent
// operations), perhaps only some of them read (the active ones, say): the corrected catalogue holds the copy's
// list, the products it changes and the positions it keeps, not a second list of 100,000. Read like a list of
// products; immutable.
class ProductList
{
public:
    using Replacement = std::pair<qsizetype, Product>;

    ProductList() = default;
    // A list with nothing replaced.
    ProductList(QList<Product> products) : m_base(std::move(products)) { }
    ProductList(std::initializer_list<Product> products) : m_base(products) { }
    // `base` with the products at these positions (ascending, each within `base`) replaced.
    ProductList(QList<Product> base, std::vector<Replacement> replaced);

    qsizetype size() const { return m_kept ? m_kept->size() : m_base.size(); }
    bool isEmpty() const { return size() == 0; }
    const Product& at(qsizetype i) const { return atWhole(m_kept ? m_kept->at(i) : i); }

    // The same list with these products (positions ascending, among the whole list beneath any kept positions)
    // replaced as well, in place of any replacement at the same position.
    ProductList replaced(std::vector<Replacement> more) const;
    // The products of this list at these positions (ascending), read in their place: none copied.
    ProductList keeping(QList<int> positions) const;

    // The whole list beneath, without its replacements and whatever positions are kept.
    const QList<Product>& base() const { return m_base; }
    qsizetype replacementCount() const { return m_replaced ? qsizetype(m_replaced->size()) : 0; }
    // The same list, the same replacements and the same positions kept, not only equal ones.
    bool isSharedWith(const ProductList& other) const;

    // As a list of its own: the base itself, shared rather than copied, when nothing is replaced.
    QList<Product> toList() const;

    bool operator==(const ProductList& other) const;

    using const_iterator = ProductsByPosition<ProductList>;
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

private:
    // The product at this position of the whole list, replacement included.
    const Product& atWhole(qsizetype position) const;

    QList<Product> m_base;
    // Shared between copies of the list; none when nothing is replaced.
    std::shared_ptr<const std::vector<Replacement>> m_replaced;
    // The positions of the whole list read, ascending; none when every product is.
    std::optional<QList<int>> m_kept;
};

// The active products of this list, read in place among all of them: the list itself when all are active, as most
// are; none copied either way.
ProductList activeProducts(const ProductList& products);
