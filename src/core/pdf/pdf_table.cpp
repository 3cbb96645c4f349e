/*
 * Builds tables and cuts them over pages. Each source row becomes a styled box around a row of
 * padded cells, and a TableBlock stacks these boxes under the header. When a page is full, split()
 * returns a head for that page and a rest to be split again on the next; both are new tables that
 * share the row blocks, and the original is unchanged.
 */
#include "core/pdf/pdf_blocks.h"

#include <QPainter>

namespace pdf {
namespace {

// Rows stacked under an optional header row; cut between rows at a page break.
class TableBlock : public Block
{
public:
    TableBlock(BlockPtr header, QList<BlockPtr> rows, bool repeatHeader)
        : m_header(std::move(header)), m_rows(std::move(rows)), m_repeatHeader(repeatHeader)
    {
    }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        qreal widest = m_header ? m_header->naturalWidth(context) : 0;
        for (const BlockPtr& row : m_rows)
            widest = std::max(widest, row->naturalWidth(context));
        return widest;
    }

    qreal height(qreal width, const LayoutContext& context) const override
    {
        qreal sum = m_header ? m_header->height(width, context) : 0;
        for (const BlockPtr& row : m_rows)
            sum += row->height(width, context);
        return sum;
    }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        qreal y = rect.top();
        // Draws a row at its own height and moves y below it, so the calls must follow the order
        // of the rows.
        auto draw = [&](const BlockPtr& row) {
            const qreal h = row->height(rect.width(), context);
            row->paint(painter, QRectF(rect.left(), y, rect.width(), h), context);
            y += h;
        };
        if (m_header)
            draw(m_header);
        for (const BlockPtr& row : m_rows)
            draw(row);
    }

    // Cut between rows, the header repeated on top of what goes on. A row that does not fit on a page of its
    // own is cut between the lines of its cells.
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        // The header takes its room before any row. In a continuation without a repeated header it
        // is null and takes none.
        const qreal headerHeight = m_header ? m_header->height(width, context) : 0;
        qreal used = headerHeight;
        qsizetype fitting = 0;
        // With a header of 20, rows of 30 and 100 available, two rows bring the total to 80 and a
        // third would make 110, so fitting is 2.
        while (fitting < m_rows.size() && used + m_rows[fitting]->height(width, context) <= available)
            used += m_rows[fitting++]->height(width, context);
        if (fitting == m_rows.size())
            return { shared_from_this(), nullptr };
        QList<BlockPtr> head = m_rows.mid(0, fitting);
        QList<BlockPtr> rest = m_rows.mid(fitting);
        // A row that would not fit on a page of its own either is cut here, between the lines of its cells;
        // one that would goes whole to the next page.
        const BlockPtr& next = m_rows[fitting];
        // A page room of 0 or less means that it is not known, and no row is then judged too tall.
        // With a room of 700 and a header of 20, a row of 690 is too tall, as only 680 are left.
        const bool tooTallForAPage
            = context.pageRoom > 0 && next->height(width, context) > context.pageRoom - headerHeight;
        if (tooTallForAPage || (fitting == 0 && mustPlace)) {
            // The row gets what the rows above it leave. It is forced to place something only when
            // it comes first on a page that must take content.
            const Split cut
                = next->split(width, std::max(available - used, qreal(0)), fitting == 0 && mustPlace, context);
            // When the row yields no head it stays whole at the front of rest.
            if (cut.head) {
                head.append(cut.head);
                rest.removeFirst();
                if (cut.rest)
                    rest.prepend(cut.rest);
            }
        }
        // Nothing was placed, so the whole table moves on, header included, and no header is left
        // alone at the foot of a page.
        if (head.isEmpty() && !mustPlace)
            return { nullptr, shared_from_this() };
        if (head.isEmpty()) {
            // The row could not be cut but the page must take something: it goes in whole, even
            // beyond the room, so that the cutting moves forward.
            head = { rest.takeFirst() };
        }
        if (rest.isEmpty())
            return { std::make_shared<TableBlock>(m_header, head, m_repeatHeader), nullptr };
        // The rest keeps the repeat flag, so a repeated header comes back on every later page.
        return { std::make_shared<TableBlock>(m_header, head, m_repeatHeader),
            std::make_shared<TableBlock>(m_repeatHeader ? m_header : nullptr, rest, m_repeatHeader) };
    }

private:
    BlockPtr m_header;
    QList<BlockPtr> m_rows;
    bool m_repeatHeader;
};

BlockPtr tableRow(const TableOptions& options, const TableRow& source)
{
    QList<BlockPtr> cells;
    for (qsizetype i = 0; i < source.cells.size(); ++i) {
        // Cells beyond the declared columns get a default column instead of reading past the list.
        const TableColumn column = i < options.columns.size() ? options.columns[i] : TableColumn {};
        BoxStyle cellStyle;
        cellStyle.padding = options.cellPadding;
        if (column.fixed > 0)
            cellStyle.width = column.fixed;
        BlockPtr cell = box(source.cells[i], cellStyle);
        // A fixed column has its width in the box style; the others are wrapped in flex to share
        // what remains.
        cells.append(column.fixed > 0 ? cell : flex(cell, column.flex));
    }
    BoxStyle rowStyle;
    rowStyle.background = source.background;
    rowStyle.top = source.top;
    rowStyle.bottom = source.bottom;
    return box(row(cells, { .cross = options.cellAlign }), rowStyle);
}

} // namespace

BlockPtr table(const TableOptions& options, const std::optional<TableRow>& header, const QList<TableRow>& rows)
{
    QList<BlockPtr> built;
    for (const TableRow& source : rows)
        built.append(tableRow(options, source));
    // The header is built like the other rows, from the same column options, so that its cells
    // line up with theirs.
    return std::make_shared<TableBlock>(header ? tableRow(options, *header) : nullptr, built, options.repeatHeader);
}

} // namespace pdf
