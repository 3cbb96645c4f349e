/*
 * Places rows by adding the measured heights, read from Fenwick trees, to the estimate for each
 * unmeasured row. Every change passes through add, which keeps both trees and the running totals
 * in step.
 */
#include "shared/widgets/row_heights.h"

void RowHeights::reset(int rows)
{
    // Read before the totals are cleared, or the average would be lost.
    m_fallback = estimate();
    m_heights.fill(-1, qMax(0, rows));
    m_sums.fill(0, m_heights.size() + 1);
    m_counts.fill(0, m_heights.size() + 1);
    m_measuredSum = 0;
    m_measuredCount = 0;
}

bool RowHeights::set(int row, int height)
{
    height = qMax(0, height);
    const int old = m_heights.at(row);
    if (old == height)
        return false;
    // A row measured again adds only the difference: from 60 to 72 adds 12, and no row to the
    // count.
    if (old >= 0)
        add(row, height - old, 0);
    else
        add(row, height, 1);
    m_heights[row] = height;
    return true;
}

void RowHeights::forget(int row)
{
    const int old = m_heights.at(row);
    if (old < 0)
        return;
    add(row, -old, -1);
    m_heights[row] = -1;
}

void RowHeights::add(int row, qint64 height, int measured)
{
    m_measuredSum += height;
    m_measuredCount += measured;
    // Adding the lowest set bit climbs to the next node covering the row: with 8 rows, row 4
    // updates nodes 5, 6 and 8.
    for (qsizetype i = row + 1; i < m_sums.size(); i += i & -i) {
        m_sums[i] += height;
        m_counts[i] += measured;
    }
}

int RowHeights::height(int row) const
{
    const int h = m_heights.at(row);
    return h >= 0 ? h : estimate();
}

qint64 RowHeights::top(int row) const
{
    qint64 sum = 0;
    int counted = 0;
    for (int i = qBound(0, row, count()); i > 0; i -= i & -i) {
        sum += m_sums.at(i);
        counted += m_counts.at(i);
    }
    return sum + qint64(row - counted) * estimate();
}

int RowHeights::rowAt(qint64 y) const
{
    const int n = count();
    if (n == 0 || y <= 0)
        return 0;
    const qint64 each = estimate();
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    // Down the tree: `pos` rows lie wholly above y.
    int pos = 0;
    qint64 left = y;
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next > n)
            continue;
        const qint64 span = m_sums.at(next) + qint64(step - m_counts.at(next)) * each;
        // Equality moves on: with rows 50 high, y = 50 gives row 1.
        if (span <= left) {
            pos = next;
            left -= span;
        }
    }
    return qMin(pos, n - 1);
}

int RowHeights::estimate() const
{
    if (m_measuredCount == 0)
        return m_fallback;
    // Half the count rounds to nearest: 200 over 3 rows gives 67.
    return int(qMax<qint64>(1, (m_measuredSum + m_measuredCount / 2) / m_measuredCount));
}
