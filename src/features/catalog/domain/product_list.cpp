/*
 * Reads a base list through two optional layers: replacements sorted by position, and a list of
 * the positions kept. A read goes from an index in the visible list, through the kept positions,
 * to a position in the whole list, where a replacement wins over the base product. Deriving a list
 * copies the handles and changes only one layer, so the base stays shared. Both layers must stay
 * ascending, as the binary searches and the merge depend on it.
 */
#include "features/catalog/domain/product_list.h"

#include <algorithm>

ProductList::ProductList(QList<Product> base, std::vector<Replacement> replaced) : m_base(std::move(base))
{
    // With nothing to replace the pointer stays null, which lets toList() hand back the base
    // itself.
    if (!replaced.empty())
        m_replaced = std::make_shared<const std::vector<Replacement>>(std::move(replaced));
}

const Product& ProductList::atWhole(qsizetype i) const
{
    if (m_replaced) {
        // Finds the first replacement at or after i; it counts only if its position is exactly i,
        // otherwise the base product is read.
        const auto it = std::lower_bound(m_replaced->cbegin(), m_replaced->cend(), i,
            [](const Replacement& replacement, qsizetype position) { return replacement.first < position; });
        if (it != m_replaced->cend() && it->first == i)
            return it->second;
    }
    return m_base.at(i);
}

ProductList ProductList::replaced(std::vector<Replacement> more) const
{
    if (more.empty())
        return *this;
    ProductList list = *this;
    if (!m_replaced) {
        list.m_replaced = std::make_shared<const std::vector<Replacement>>(std::move(more));
        return list;
    }
    // Merges two ascending lists into one. Replacements at 3 and 7 merged with new ones at 7 and 8
    // give 3, 7 and 8, with the new product at 7.
    std::vector<Replacement> merged;
    merged.reserve(m_replaced->size() + more.size());
    auto kept = m_replaced->cbegin();
    auto added = more.begin();
    while (kept != m_replaced->cend() || added != more.end()) {
        if (added == more.end() || (kept != m_replaced->cend() && kept->first < added->first)) {
            merged.push_back(*kept++);
            continue;
        }
        // On equal positions the older replacement is skipped, so each position appears once.
        if (kept != m_replaced->cend() && kept->first == added->first)
            ++kept;
        merged.push_back(std::move(*added++));
    }
    list.m_replaced = std::make_shared<const std::vector<Replacement>>(std::move(merged));
    return list;
}

ProductList ProductList::keeping(QList<int> positions) const
{
    ProductList list = *this;
    // The positions received count within the visible list, so they are translated to the whole
    // list: with 2, 5 and 9 kept, keeping 0 and 2 stores 2 and 9.
    if (m_kept) {
        for (int& position : positions)
            position = m_kept->at(position);
    }
    list.m_kept = std::move(positions);
    return list;
}

bool ProductList::isSharedWith(const ProductList& other) const
{
    return m_base.isSharedWith(other.m_base) && m_replaced == other.m_replaced
        && m_kept.has_value() == other.m_kept.has_value() && (!m_kept || m_kept->isSharedWith(*other.m_kept));
}

QList<Product> ProductList::toList() const
{
    if (!m_replaced && !m_kept)
        return m_base;
    if (!m_kept) {
        // The first write detaches this copy, so the shared base keeps its own products.
        QList<Product> list = m_base;
        for (const auto& [position, product] : *m_replaced)
            list[position] = product;
        return list;
    }
    QList<Product> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

bool ProductList::operator==(const ProductList& other) const
{
    if (size() != other.size())
        return false;
    const bool sameKept = m_kept.has_value() == other.m_kept.has_value() && (!m_kept || *m_kept == *other.m_kept);
    if (m_base.isSharedWith(other.m_base) && sameKept) {
        // One list under both, the same positions read: only the replaced products can differ.
        if (m_replaced == other.m_replaced)
            return true;
        // A replacement at a position that is not kept can't be seen, so it must not make the
        // lists differ.
        const auto read = [this](qsizetype position) {
            return !m_kept || std::binary_search(m_kept->cbegin(), m_kept->cend(), int(position));
        };
        // Both sides are walked because a position replaced in only one list has to be compared
        // with the base product of the other.
        for (const ProductList* list : { this, &other }) {
            if (!list->m_replaced)
                continue;
            for (const Replacement& replacement : *list->m_replaced) {
                if (read(replacement.first) && !(atWhole(replacement.first) == other.atWhole(replacement.first)))
                    return false;
            }
        }
        return true;
    }
    for (qsizetype i = 0; i < size(); ++i) {
        if (!(at(i) == other.at(i)))
            return false;
    }
    return true;
}

ProductList activeProducts(const ProductList& products)
{
    QList<int> active;
    active.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (products.at(i).active)
            active.append(int(i));
    }
    // Returning the list itself when all are active keeps it shared with the argument, with no
    // kept positions added.
    return active.size() == products.size() ? products : products.keeping(std::move(active));
}
