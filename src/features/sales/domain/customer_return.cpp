/*
 * Works out which lines of a sale can still come back and keeps the quantities chosen for them.
 * The constructor computes the returnable lines once, from the sale's earlier returns; later calls
 * find them by the line's index in the sale, not by their place in the shorter list. Quantities
 * change only through `step`, which also notes the order that `returnedItems` follows. Amounts go
 * through `shareAfterDiscount` with the sale's subtotal and total.
 */
#include "features/sales/domain/customer_return.h"

#include "features/sales/domain/cart_totals.h"

#include <algorithm>

namespace {

constexpr double epsilon = 1e-9;

bool memeArticle(const SaleLineItem& a, const SaleLineItem& b)
{
    return a.productId == b.productId && a.variantId == b.variantId && a.partId == b.partId;
}

bool memeArticleRetour(const SaleLineItem& line, const ReturnedItem& item)
{
    return line.productId == item.productId && line.variantId == item.variantId && line.partId == item.partId;
}

} // namespace

QList<LigneRapportable> lignesRapportables(const Sale& sale)
{
    // What already came back of each line, earlier returns served to the article's lines in sale order.
    QList<double> returned(sale.items.size(), 0.0);
    for (int i = 0; i < sale.items.size(); ++i) {
        // An article is handled once, at its first line; otherwise its whole returned quantity
        // would be served again from a later line and overwrite that line's share. With lines of 2
        // and 3 and 4 already returned, the first takes 2 and the second 2, so 1 can still come
        // back.
        const bool first = std::none_of(sale.items.cbegin(), sale.items.cbegin() + i,
            [&](const SaleLineItem& earlier) { return memeArticle(earlier, sale.items[i]); });
        if (!first)
            continue;
        double left = 0;
        for (const SaleReturn& saleReturn : sale.returns)
            for (const ReturnedItem& item : saleReturn.items)
                if (memeArticleRetour(sale.items[i], item))
                    left += item.quantity;
        for (int j = i; j < sale.items.size() && left > epsilon; ++j) {
            const SaleLineItem& line = sale.items[j];
            if (!memeArticle(line, sale.items[i]))
                continue;
            returned[j] = std::min(line.quantity, left);
            left -= returned[j];
        }
    }
    QList<LigneRapportable> lines;
    for (int i = 0; i < sale.items.size(); ++i) {
        const double remaining = std::max(sale.items[i].quantity - returned[i], 0.0);
        if (remaining > epsilon)
            lines.append({ i, sale.items[i], returned[i], remaining });
    }
    return lines;
}

// `m_lignes` is computed from `m_sale`, not from the moved parameter, which works because `m_sale`
// is declared before it in the class.
CustomerReturn::CustomerReturn(Sale sale) : m_sale(std::move(sale)), m_lignes(lignesRapportables(m_sale))
{
}

const LigneRapportable* CustomerReturn::ligne(int saleLine) const
{
    const auto found = std::find_if(
        m_lignes.cbegin(), m_lignes.cend(), [saleLine](const LigneRapportable& l) { return l.index == saleLine; });
    return found == m_lignes.cend() ? nullptr : &*found;
}

bool CustomerReturn::canDecrease(int saleLine) const
{
    return chosen(saleLine) > 0;
}

bool CustomerReturn::canIncrease(int saleLine) const
{
    const LigneRapportable* line = ligne(saleLine);
    return line && chosen(saleLine) < line->restant - epsilon;
}

bool CustomerReturn::step(int saleLine, int direction)
{
    const LigneRapportable* line = ligne(saleLine);
    if (!line)
        return false;
    const double current = chosen(saleLine);
    // With 2.5 left, steps up give 1, 2, then 2.5, and steps down from there give 1.5, 0.5, then
    // 0. A direction of 0 counts as down.
    const double next = direction > 0 ? std::min(current + 1, line->restant) : std::max(current - 1, 0.0);
    if (!m_order.contains(saleLine))
        m_order.append(saleLine);
    m_quantities[saleLine] = next;
    return true;
}

QList<ReturnOutcome> CustomerReturn::possibleOutcomes() const
{
    QList<ReturnOutcome> outcomes { ReturnOutcome::refund };
    if (m_sale.amountDue > 0)
        outcomes.append(ReturnOutcome::credit);
    outcomes.append(ReturnOutcome::exchange);
    return outcomes;
}

double CustomerReturn::lineAmount(int saleLine) const
{
    const LigneRapportable* line = ligne(saleLine);
    if (!line)
        return 0;
    return shareAfterDiscount(line->item.unitPrice * chosen(saleLine), m_sale.subtotal, m_sale.totalAmount);
}

double CustomerReturn::amount() const
{
    double sum = 0;
    for (const LigneRapportable& line : m_lignes)
        sum += line.item.unitPrice * chosen(line.index);
    // Discounted once on the whole sum, not by adding up the `lineAmount` results.
    return shareAfterDiscount(sum, m_sale.subtotal, m_sale.totalAmount);
}

QList<ReturnedItem> CustomerReturn::returnedItems() const
{
    QList<ReturnedItem> items;
    for (int index : m_order) {
        const double quantity = chosen(index);
        if (quantity <= 0)
            continue;
        // The index entered `m_order` through `step`, which accepts only returnable lines, so it
        // is a valid place in the sale.
        const SaleLineItem& line = m_sale.items[index];
        items.append({ line.productId, line.variantId, line.partId, quantity, damaged(index) });
    }
    return items;
}
