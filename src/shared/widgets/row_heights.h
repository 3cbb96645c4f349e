#pragma once

#include <QList>
#include <QtGlobal>

// The heights of a long list's rows: those measured, and an estimate (their average) for the others. Where a row
// starts and which row lies at a height are answered in O(log n) (Fenwick trees of the measured heights and of
// how many rows are measured), so that a list of 100,000 rows is placed without walking its rows.
class RowHeights
{
public:
    explicit RowHeights(int fallback = 64) : m_fallback(qMax(1, fallback)) { }

    // `rows` rows, none measured; the estimate stays what the measured rows gave until others are.
    void reset(int rows);
    int count() const { return int(m_heights.size()); }

    bool measured(int row) const { return m_heights.at(row) >= 0; }
    // Whether row `row`'s height changed.
    bool set(int row, int height);
    void forget(int row);

    // Its measured height, else the estimate.
    int height(int row) const;
    // The rows above `row` laid end to end (row 0 starts at 0).
    qint64 top(int row) const;
    qint64 total() const { return top(count()); }
    // The row that covers `y` (a row 0 high covers nothing), the last one past the end, 0 before the start.
    int rowAt(qint64 y) const;
    int estimate() const;

private:
    void add(int row, qint64 height, int measured);

    QList<int> m_heights; // -1: not measured
    // Fenwick trees, from 1: the measured heights and the count of measured rows over each node's span.
    QList<qint64> m_sums;
    QList<int> m_counts;
    qint64 m_measuredSum = 0;
    int m_measuredCount = 0;
    int m_fallback;
};
