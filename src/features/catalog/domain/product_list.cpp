#include "features/catalog/domain/product_list.h"

#include <algorithm>

ProductList::ProductList(QList<Product> base, std::vector<Replacement> replaced) : m_base(std::move(base))
{
    if (!replaced.empty())
        m_replaced = std::make_shared<const std::vector<Replacement>>(std::move(replaced));
}

const Product& ProductList::at(qsizetype i) const
{
    if (m_replaced) {
        const auto it = std::lower_bound(m_replaced->cbegin(), m_replaced->cend(), i,
            [](const Replacement& replacement, qsizetype position) { return replacement.first < position; });
        if (it != m_replaced->cend() && it->first == i)
            return it->second;
    }
    return m_base.at(i);
}

ProductList ProductList::replaced(std::vector<Replacement> more) const
{
    if (!m_replaced)
        return ProductList(m_base, std::move(more));
    if (more.empty())
        return *this;
    std::vector<Replacement> merged;
    merged.reserve(m_replaced->size() + more.size());
    auto kept = m_replaced->cbegin();
    auto added = more.begin();
    while (kept != m_replaced->cend() || added != more.end()) {
        if (added == more.end() || (kept != m_replaced->cend() && kept->first < added->first)) {
            merged.push_back(*kept++);
            continue;
        }
        if (kept != m_replaced->cend() && kept->first == added->first)
            ++kept;
        merged.push_back(std::move(*added++));
    }
    return ProductList(m_base, std::move(merged));
}

QList<Product> ProductList::toList() const
{
    if (!m_replaced)
        return m_base;
    QList<Product> list = m_base;
    for (const auto& [position, product] : *m_replaced)
        list[position] = product;
    return list;
}

bool ProductList::operator==(const ProductList& other) const
{
    if (size() != other.size())
        return false;
    if (m_base.isSharedWith(other.m_base)) {
        // One list under both: only the replaced products can differ.
        if (m_replaced == other.m_replaced)
            return true;
        for (const ProductList* list : { this, &other }) {
            if (!list->m_replaced)
                continue;
            for (const Replacement& replacement : *list->m_replaced) {
                if (!(at(replacement.first) == other.at(replacement.first)))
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
