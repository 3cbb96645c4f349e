/*
 * Arranges blocks in rows, columns, wrapped lines, boxes and stacks, and cuts them at page breaks.
 * A parent measures its children through naturalWidth and height, then paints them in rectangles
 * worked out the same way; nothing is cached, so measuring and painting agree as long as they get
 * the same width and context. Splitting returns a head for this page and a rest for the next,
 * either of which may be null, and leaves the original block unchanged. Some behaviour hangs on
 * the concrete type of a child: rows and columns look for flexible ones, columns also for spaces
 * and headings. Blocks must be owned by shared pointers, as the functions at the end create them,
 * because an uncut block returns itself.
 */
#include "core/pdf/pdf_blocks.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <numeric>

namespace pdf {
namespace {

// Marks its child as flexible and otherwise passes everything on to it. The factor has an effect
// only where the parent asks for it through flexFactor, as rows and columns do for their direct
// children.
class FlexBlock : public Block
{
public:
    FlexBlock(BlockPtr child, qreal factor) : m_child(std::move(child)), m_factor(factor) { }

    qreal factor() const { return m_factor; }
    qreal naturalWidth(const LayoutContext& context) const override { return m_child->naturalWidth(context); }
    qreal height(qreal width, const LayoutContext& context) const override { return m_child->height(width, context); }
    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        m_child->paint(painter, rect, context);
    }
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        // Both parts are wrapped again, or they would lose their share of the free width on either
        // page.
        const Split cut = m_child->split(width, available, mustPlace, context);
        return { wrapped(cut.head), wrapped(cut.rest) };
    }

private:
    BlockPtr wrapped(const BlockPtr& part) const
    {
        // An uncut child needs no new wrapper: this block already stands for it.
        if (part == m_child)
            return shared_from_this();
        return part ? std::make_shared<FlexBlock>(part, m_factor) : nullptr;
    }

    BlockPtr m_child;
    qreal m_factor;
};

// A part of a row's child cut at a page break: it keeps the width the whole child took in the row.
class SizedBlock : public Block
{
public:
    SizedBlock(BlockPtr child, qreal width) : m_child(std::move(child)), m_width(width) { }
    qreal naturalWidth(const LayoutContext&) const override { return m_width; }
    qreal height(qreal width, const LayoutContext& context) const override
    {
        // The child is null when a row's cell has nothing on this page. The block then has no
        // height but still holds its width, so the cells after it stay in their columns.
        return m_child ? m_child->height(width, context) : 0;
    }
    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        if (m_child)
            m_child->paint(painter, rect, context);
    }
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        if (!m_child)
            return { shared_from_this(), nullptr };
        // The parts are sized once more, so a cell running over several pages keeps its width on
        // each of them.
        const Split cut = m_child->split(width, available, mustPlace, context);
        auto sized = [this](const BlockPtr& part) -> BlockPtr {
            return part ? std::make_shared<SizedBlock>(part, m_width) : nullptr;
        };
        return { sized(cut.head), sized(cut.rest) };
    }

private:
    BlockPtr m_child;
    qreal m_width;
};

// Empty room, usually with one of its two sizes at 0. Columns recognise it by its type and drop it
// at the top of a continued part.
class SpacerBlock : public Block
{
public:
    SpacerBlock(qreal width, qreal height) : m_width(width), m_height(height) { }
    qreal naturalWidth(const LayoutContext&) const override { return m_width; }
    qreal height(qreal, const LayoutContext&) const override { return m_height; }
    void paint(QPainter&, const QRectF&, const LayoutContext&) const override { }

private:
    qreal m_width;
    qreal m_height;
};

// A heading that never ends a page: it goes on with what follows it.
class KeepWithNextBlock : public Block
{
public:
    // Adds nothing to the child's layout: the type itself is the mark. ColumnBlock::split looks
    // for it among its direct children, so a heading wrapped in another block is not recognised.
    explicit KeepWithNextBlock(BlockPtr child) : m_child(std::move(child)) { }
    qreal naturalWidth(const LayoutContext& context) const override { return m_child->naturalWidth(context); }
    qreal height(qreal width, const LayoutContext& context) const override { return m_child->height(width, context); }
    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        m_child->paint(painter, rect, context);
    }

private:
    BlockPtr m_child;
};

// 0 stands for a fixed child, so a flexible block whose factor is 0 is laid out as a fixed one.
qreal flexFactor(const BlockPtr& block)
{
    auto flexible = dynamic_cast<const FlexBlock*>(block.get());
    return flexible ? flexible->factor() : 0;
}

// Offset of a child of length `length` in `room`.
qreal placed(Cross cross, qreal room, qreal length)
{
    switch (cross) {
    case Cross::Center:
        // A child longer than the room sticks out evenly on both sides: 120 in 100 starts at -10.
        return (room - length) / 2;
    case Cross::End:
        return room - length;
    default:
        return 0;
    }
}

Cross crossOf(Align align)
{
    return align == Align::Center ? Cross::Center : align == Align::End ? Cross::End : Cross::Start;
}

// Lead offset and extra gap between children for the free length of a row or column.
std::pair<qreal, qreal> distributed(Main main, qreal free, qsizetype count)
{
    // With nothing left over, the children start at the beginning, whatever the alignment, and run
    // over at the end.
    if (free <= 0)
        return { 0, 0 };
    switch (main) {
    case Main::Center:
        return { free / 2, 0 };
    case Main::End:
        return { free, 0 };
    case Main::SpaceBetween:
        // A free length of 60 between four children adds 20 to each of the three gaps. A single
        // child has no gap to widen and stays at the start.
        return { 0, count > 1 ? free / qreal(count - 1) : 0 };
    default:
        return { 0, 0 };
    }
}

// Lays its children side by side. Measuring, painting and splitting all take the widths from
// widthsFor, so that text wraps alike in each of them.
class RowBlock : public Block
{
public:
    RowBlock(const QList<BlockPtr>& children, RowOptions options) : m_children(children), m_options(options) { }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        qreal sum = spacings();
        for (const BlockPtr& child : m_children)
            sum += child->naturalWidth(context);
        return sum;
    }

    qreal height(qreal width, const LayoutContext& context) const override
    {
        const QList<qreal> widths = widthsFor(width, context);
        qreal tallest = 0;
        // Each child is measured at the width it will really get, since a narrower one may need
        // more lines.
        for (qsizetype i = 0; i < m_children.size(); ++i)
            tallest = std::max(tallest, m_children[i]->height(widths[i], context));
        return tallest;
    }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        const QList<qreal> widths = widthsFor(rect.width(), context);
        const qreal used = std::accumulate(widths.begin(), widths.end(), spacings());
        // Flexible children have normally used up the free width already, so the main alignment
        // shows only in rows of fixed children.
        auto [x, extra] = distributed(m_options.main, rect.width() - used, m_children.size());
        x += rect.left();
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            qreal h = rect.height();
            qreal y = rect.top();
            // Stretched children get the full height of the row; the others keep their own height
            // and are shifted within it.
            if (m_options.cross != Cross::Stretch) {
                h = m_children[i]->height(widths[i], context);
                y += placed(m_options.cross, rect.height(), h);
            }
            m_children[i]->paint(painter, QRectF(x, y, widths[i], h), context);
            x += widths[i] + m_options.spacing + extra;
        }
    }

    // Every child is cut at the same height (a table row taller than a page goes on between the lines of its
    // cells); the children keep their widths on both pages.
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        if (height(width, context) <= available)
            return { shared_from_this(), nullptr };
        const QList<qreal> widths = widthsFor(width, context);
        QList<BlockPtr> heads;
        QList<BlockPtr> rests;
        bool anyRest = false;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const BlockPtr& child = m_children[i];
            const Split cut = child->split(widths[i], available, mustPlace, context);
            // One child that cannot start here sends the whole row to the next page, so that no
            // cell begins later than its neighbours. Children without height have nothing to show
            // and do not count. When something must be placed, the row is cut all the same and
            // this child's head stays empty.
            if (!cut.head && child->height(widths[i], context) > 0 && !mustPlace)
                return { nullptr, shared_from_this() };
            anyRest = anyRest || cut.rest;
            // A flexible child's parts are flexible already (see FlexBlock::split).
            auto keep = [&](const BlockPtr& part) -> BlockPtr {
                // A missing part is replaced by an empty flexible block, which still takes its
                // share of the width; without it the other flexible columns would grow on that
                // page.
                if (const qreal factor = flexFactor(child); factor > 0)
                    return part ? part : flex(gap(0), factor);
                // Made even for a null part, so heads and rests hold as many children as the row
                // and have the same spacings.
                return std::make_shared<SizedBlock>(part, widths[i]);
            };
            heads.append(keep(cut.head));
            rests.append(keep(cut.rest));
        }
        // The row is too high, but no child left anything over, so it stays here as it is.
        if (!anyRest)
            return { shared_from_this(), nullptr };
        return { std::make_shared<RowBlock>(heads, m_options), std::make_shared<RowBlock>(rests, m_options) };
    }

private:
    qreal spacings() const { return m_children.isEmpty() ? 0 : m_options.spacing * qreal(m_children.size() - 1); }

    QList<qreal> widthsFor(qreal width, const LayoutContext& context) const
    {
        // Fixed children are served first, from left to right, and flexible ones share what
        // remains. With a width of 200, a spacing of 10 and children of 60, flex 1 and flex 2, 180
        // is left after the spacings and 120 after the fixed child, which gives 40 and 80.
        QList<qreal> widths(m_children.size(), 0);
        qreal left = width - spacings();
        qreal factors = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const qreal factor = flexFactor(m_children[i]);
            if (factor > 0) {
                factors += factor;
                continue;
            }
            // A child gets no more than what is left, so in a row that is too narrow the last
            // fixed children shrink, down to 0. The inner maximum keeps the upper limit from
            // falling below the lower one.
            widths[i] = std::clamp(m_children[i]->naturalWidth(context), qreal(0), std::max(left, qreal(0)));
            left -= widths[i];
        }
        for (qsizetype i = 0; i < m_children.size() && factors > 0; ++i)
            if (const qreal factor = flexFactor(m_children[i]); factor > 0)
                widths[i] = std::max(left, qreal(0)) * factor / factors;
        return widths;
    }

    QList<BlockPtr> m_children;
    RowOptions m_options;
};

// Piles its children from top to bottom and is the block that decides where a page of mixed
// content breaks.
class ColumnBlock : public Block
{
public:
    ColumnBlock(const QList<BlockPtr>& children, ColumnOptions options) : m_children(children), m_options(options) { }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        qreal widest = 0;
        for (const BlockPtr& child : m_children)
            widest = std::max(widest, child->naturalWidth(context));
        return widest;
    }

    qreal height(qreal width, const LayoutContext& context) const override
    {
        // Flexible children count with their own height here; they grow only in paint, when the
        // rectangle offers more.
        qreal sum = spacings();
        for (const BlockPtr& child : m_children)
            sum += child->height(childWidth(child, width, context), context);
        return sum;
    }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        QList<qreal> heights;
        qreal factors = 0;
        for (const BlockPtr& child : m_children) {
            heights.append(child->height(childWidth(child, rect.width(), context), context));
            factors += flexFactor(child);
        }
        const qreal free = rect.height() - std::accumulate(heights.begin(), heights.end(), spacings());
        qreal y = rect.top();
        qreal extra = 0;
        if (factors > 0) {
            // Unlike in a row, a flexible child keeps its own height and gets its share on top: a
            // free height of 60 with factors 1 and 2 adds 20 and 40. The main alignment is then
            // not applied, as no free height remains for it.
            for (qsizetype i = 0; i < m_children.size(); ++i)
                heights[i] += std::max(free, qreal(0)) * flexFactor(m_children[i]) / factors;
        } else {
            auto [lead, between] = distributed(m_options.main, free, m_children.size());
            y += lead;
            extra = between;
        }
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const qreal w = childWidth(m_children[i], rect.width(), context);
            const qreal x = rect.left() + placed(m_options.cross, rect.width(), w);
            m_children[i]->paint(painter, QRectF(x, y, w, heights[i]), context);
            y += heights[i] + m_options.spacing + extra;
        }
    }

    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        if (height(width, context) <= available)
            return { shared_from_this(), nullptr };
        // Kept together: the whole column starts the next page; only one taller than a page is cut there.
        if (m_options.keepTogether && !mustPlace)
            return { nullptr, shared_from_this() };
        // Whole children go to the head while they fit; the first that does not is cut at the room
        // left, and all those after it go on, even if a smaller one would still fit, to keep the
        // order.
        QList<BlockPtr> head;
        QList<BlockPtr> rest;
        qreal used = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const BlockPtr& child = m_children[i];
            const qreal w = childWidth(child, width, context);
            const qreal spacing = head.isEmpty() ? 0 : m_options.spacing;
            const qreal h = child->height(w, context);
            if (used + spacing + h <= available) {
                head.append(child);
                used += spacing + h;
                continue;
            }
            // The duty to place something is passed on only while the head is empty. Once
            // something stands above it, the child may refuse and move to the next page.
            const Split cut
                = child->split(w, std::max(available - used - spacing, qreal(0)), mustPlace && head.isEmpty(), context);
            if (cut.head)
                head.append(cut.head);
            if (cut.rest)
                rest.append(cut.rest);
            // Also reached when the cut left no rest: that child has then used up the page, and
            // the others follow on the next.
            rest.append(m_children.mid(i + 1));
            break;
        }
        // A heading kept with what follows leaves with it, unless it is all this page would hold.
        for (qsizetype last = lastContent(head); last >= 0 && isKeptWithNext(head[last]) && !rest.isEmpty()
             && (!mustPlace || holdsContent(head.mid(0, last)));
             last = lastContent(head)) {
            // The spaces after the heading move along with it. For a text, a heading, a gap and a
            // table that does not fit at all, the text stays and the rest becomes heading, gap and
            // table. The loop goes on, so several headings in a row leave together.
            rest = head.mid(last) + rest;
            head = head.mid(0, last);
        }
        // What goes on starts at its first content, not with the space that separated it from this page.
        while (!rest.isEmpty() && isSpace(rest.first()))
            rest.removeFirst();
        // A head of nothing but spaces is not worth a page, so the whole column moves on. Where
        // something must be placed, the cut is kept as long as there is a rest.
        if (!holdsContent(head))
            return mustPlace && !rest.isEmpty() ? Split { withChildren(head), withChildren(rest) }
                                                : Split { nullptr, shared_from_this() };
        return { withChildren(head), rest.isEmpty() ? nullptr : withChildren(rest) };
    }

private:
    BlockPtr withChildren(const QList<BlockPtr>& children) const
    {
        // Both parts take over the options, so a rest that is itself too long is cut by the same
        // rules on the next page.
        return std::make_shared<ColumnBlock>(children, m_options);
    }

    // Only a bare spacer counts as space. One wrapped in a flexible block or a box is content
    // here, and can hold a page or begin a rest.
    static bool isSpace(const BlockPtr& block) { return dynamic_cast<const SpacerBlock*>(block.get()); }
    static bool isKeptWithNext(const BlockPtr& block) { return dynamic_cast<const KeepWithNextBlock*>(block.get()); }
    static bool holdsContent(const QList<BlockPtr>& blocks)
    {
        return std::any_of(blocks.begin(), blocks.end(), [](const BlockPtr& b) { return !isSpace(b); });
    }
    static qsizetype lastContent(const QList<BlockPtr>& blocks)
    {
        for (qsizetype i = blocks.size() - 1; i >= 0; --i)
            if (!isSpace(blocks[i]))
                return i;
        return -1;
    }

    qreal spacings() const { return m_children.isEmpty() ? 0 : m_options.spacing * qreal(m_children.size() - 1); }

    qreal childWidth(const BlockPtr& child, qreal width, const LayoutContext& context) const
    {
        // A stretched child gets the full width; any other takes its natural width, but never more
        // than the column has.
        if (m_options.cross == Cross::Stretch)
            return width;
        return std::min(child->naturalWidth(context), width);
    }

    QList<BlockPtr> m_children;
    ColumnOptions m_options;
};

// Runs clockwise from the end of the top left corner. Angles count anticlockwise from three
// o'clock, so each corner sweeps -90 degrees: the top right one from 90 to 0, the next from 0 to
// -90. Two radii along one side must not add up to more than that side, or the line between them
// runs backwards.
QPainterPath roundedPath(const QRectF& r, const Corners& c)
{
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    path.arcTo(
        QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight, 2 * c.bottomRight), 0,
        -90);
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + c.topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

Corners shrunk(const Corners& c, qreal by)
{
    // A stroke's centre line lies half a border inside the box, so its radius is smaller by as
    // much: a radius of 8 with a border of 2 gives 7. A small radius ends at 0, a square corner.
    auto s = [by](qreal radius) { return std::max(radius - by, qreal(0)); };
    return { s(c.topLeft), s(c.topRight), s(c.bottomRight), s(c.bottomLeft) };
}

// Surrounds at most one child with borders, padding and a background. A fixed width or height is
// the outer size, with borders and padding included, and a box without a child is still painted.
class BoxBlock : public Block
{
public:
    BoxBlock(BlockPtr child, const BoxStyle& style) : m_child(std::move(child)), m_style(style) { }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        if (m_style.width)
            return *m_style.width;
        return insetX() + (m_child ? m_child->naturalWidth(context) : 0);
    }

    qreal height(qreal width, const LayoutContext& context) const override
    {
        if (m_style.height)
            return *m_style.height;
        // The child is measured inside the borders and padding: a width of 200 with borders of 1
        // and padding of 10 on both sides leaves it 178. A fixed width takes the place of the one
        // offered, as it does in paint.
        const qreal inner = std::max(m_style.width.value_or(width) - insetX(), qreal(0));
        return insetY() + (m_child ? m_child->height(childWidth(inner, context), context) : 0);
    }

    void paint(QPainter& painter, const QRectF& given, const LayoutContext& context) const override
    {
        // A fixed size holds even where the parent offers more.
        const QSizeF size(m_style.width.value_or(given.width()), m_style.height.value_or(given.height()));
        const QRectF rect(given.topLeft(), size);
        const bool rounded = m_style.radius.topLeft > 0 || m_style.radius.topRight > 0 || m_style.radius.bottomRight > 0
            || m_style.radius.bottomLeft > 0;
        painter.save();
        painter.setPen(Qt::NoPen);
        if (m_style.background.isValid()) {
            if (rounded)
                painter.fillPath(roundedPath(rect, m_style.radius), m_style.background);
            else
                painter.fillRect(rect, m_style.background);
        }
        // The edges come after the background, which fills the whole box and would otherwise cover
        // them.
        paintEdges(painter, rect, rounded);
        painter.restore();
        if (!m_child)
            return;
        const QRectF inner(rect.left() + m_style.left.width + m_style.padding.left(),
            rect.top() + m_style.top.width + m_style.padding.top(), std::max(rect.width() - insetX(), 0.0),
            std::max(rect.height() - insetY(), 0.0));
        const qreal w = childWidth(inner.width(), context);
        qreal h = inner.height();
        qreal x = inner.left();
        qreal y = inner.top();
        // Without a horizontal alignment the child fills the inner width and there is nothing to
        // shift.
        if (m_style.alignX)
            x += placed(crossOf(*m_style.alignX), inner.width(), w);
        if (m_style.alignY) {
            // Only an aligned child is measured; without a vertical alignment it is given the full
            // inner height, which a column inside needs to share out its free height.
            h = m_child->height(w, context);
            y += placed(crossOf(*m_style.alignY), inner.height(), h);
        }
        painter.save();
        // The clip is the plain rectangle of the box, even with rounded corners, and narrows any
        // clip set further out. The restore below lifts it again for the blocks that follow.
        if (m_style.clip)
            painter.setClipRect(rect, Qt::IntersectClip);
        m_child->paint(painter, QRectF(x, y, w, h), context);
        painter.restore();
    }

    // The child is cut and both parts keep the box's padding, background and borders. A box of fixed
    // height or one that clips cannot be cut.
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        if (height(width, context) <= available || !m_child || m_style.height || m_style.clip)
            return Block::split(width, available, mustPlace, context);
        const qreal inner = std::max(m_style.width.value_or(width) - insetX(), qreal(0));
        // The head draws its own bottom padding and border, so both insets come off the room
        // before the child is cut. With 100 available and insets of 12 above and below, the child
        // may use 76.
        const Split cut
            = m_child->split(childWidth(inner, context), std::max(available - insetY(), qreal(0)), mustPlace, context);
        if (!cut.head)
            return { nullptr, shared_from_this() };
        // The child stays in one piece, so the box needs no copy.
        if (!cut.rest)
            return { shared_from_this(), nullptr };
        return { std::make_shared<BoxBlock>(cut.head, m_style), std::make_shared<BoxBlock>(cut.rest, m_style) };
    }

private:
    qreal insetX() const
    {
        return m_style.left.width + m_style.padding.left() + m_style.padding.right() + m_style.right.width;
    }
    qreal insetY() const
    {
        return m_style.top.width + m_style.padding.top() + m_style.padding.bottom() + m_style.bottom.width;
    }

    qreal childWidth(qreal inner, const LayoutContext& context) const
    {
        // Must be called with a child present, as an aligned one is asked for its natural width.
        return m_style.alignX ? std::min(m_child->naturalWidth(context), inner) : inner;
    }

    void paintEdges(QPainter& painter, const QRectF& rect, bool rounded) const
    {
        const Edge& l = m_style.left;
        // One stroke is possible only if all four edges have the same width and colour.
        const bool uniform = l.width > 0 && m_style.top.width == l.width && m_style.right.width == l.width
            && m_style.bottom.width == l.width && m_style.top.color == l.color && m_style.right.color == l.color
            && m_style.bottom.color == l.color;
        if (uniform) {
            // One stroke, so that rounded corners follow the border.
            const qreal half = l.width / 2;
            painter.setPen(QPen(l.color, l.width));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(roundedPath(
                rect.adjusted(half, half, -half, -half), rounded ? shrunk(m_style.radius, half) : Corners {}));
            return;
        }
        // Edges that differ are filled as straight strips and do not follow rounded corners. Top
        // and bottom are painted last and cover the ends of the left and right ones where they
        // meet.
        if (l.width > 0)
            painter.fillRect(QRectF(rect.left(), rect.top(), l.width, rect.height()), l.color);
        if (m_style.right.width > 0)
            painter.fillRect(QRectF(rect.right() - m_style.right.width, rect.top(), m_style.right.width, rect.height()),
                m_style.right.color);
        if (m_style.top.width > 0)
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), m_style.top.width), m_style.top.color);
        if (m_style.bottom.width > 0)
            painter.fillRect(
                QRectF(rect.left(), rect.bottom() - m_style.bottom.width, rect.width(), m_style.bottom.width),
                m_style.bottom.color);
    }

    BlockPtr m_child;
    BoxStyle m_style;
};

// Sets its children side by side and starts a new line when the width is used up. The lines are
// worked out afresh by linesFor for each measurement, painting and split.
class WrapBlock : public Block
{
public:
    WrapBlock(const QList<BlockPtr>& children, WrapOptions options) : m_children(children), m_options(options) { }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        // The width of all children on a single line, so a parent that grants it gets no wrapping.
        qreal sum = m_children.isEmpty() ? 0 : m_options.spacing * qreal(m_children.size() - 1);
        for (const BlockPtr& child : m_children)
            sum += child->naturalWidth(context);
        return sum;
    }

    qreal height(qreal width, const LayoutContext& context) const override
    {
        const QList<Line> lines = linesFor(width, context);
        qreal sum = lines.isEmpty() ? 0 : m_options.runSpacing * qreal(lines.size() - 1);
        for (const Line& line : lines)
            sum += line.height;
        return sum;
    }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        qreal y = rect.top();
        for (const Line& line : linesFor(rect.width(), context)) {
            qreal x = rect.left();
            for (qsizetype i = line.first; i < line.end; ++i) {
                const qreal w = widthOf(i, rect.width(), context);
                const qreal h = m_children[i]->height(w, context);
                // Children lower than their line are aligned within that line, not within the
                // whole block; stretched ones take the line's height.
                const qreal top = m_options.cross == Cross::Stretch ? 0 : placed(m_options.cross, line.height, h);
                m_children[i]->paint(
                    painter, QRectF(x, y + top, w, m_options.cross == Cross::Stretch ? line.height : h), context);
                x += w + m_options.spacing;
            }
            y += line.height + m_options.runSpacing;
        }
    }

    // Cut between lines, as a table between rows: the lines that fit stay, the others go on (wrapped again
    // at the same width, they make the same lines). A line taller than a page goes alone on an empty one.
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        const QList<Line> lines = linesFor(width, context);
        qreal used = 0;
        qsizetype kept = 0;
        for (const Line& line : lines) {
            // Spacing counts only between lines. With 50 available, lines of 20 and a spacing of
            // 5, two lines use 45; the third would need 70 in all and goes on.
            const qreal needed = (kept > 0 ? m_options.runSpacing : 0) + line.height;
            if (used + needed > available)
                break;
            used += needed;
            ++kept;
        }
        if (kept == 0) {
            if (!mustPlace)
                return { nullptr, shared_from_this() };
            // The first line is kept even though it runs past the page, or the block would be put
            // off again on every new page.
            kept = 1;
        }
        if (kept >= lines.size())
            return { shared_from_this(), nullptr };
        // The first child of the first line that no longer fits; lines hold neighbouring children,
        // so one index divides the list.
        const qsizetype cut = lines.at(kept).first;
        return { std::make_shared<WrapBlock>(m_children.mid(0, cut), m_options),
            std::make_shared<WrapBlock>(m_children.mid(cut), m_options) };
    }

private:
    struct Line
    {
        // The line holds the children from first up to, but not including, end.
        qsizetype first;
        qsizetype end;
        qreal height;
    };

    qreal widthOf(qsizetype i, qreal width, const LayoutContext& context) const
    {
        // A child wider than the block is narrowed to it and so fills a line by itself.
        return std::min(m_children[i]->naturalWidth(context), width);
    }

    QList<Line> linesFor(qreal width, const LayoutContext& context) const
    {
        QList<Line> lines;
        qreal x = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const qreal w = widthOf(i, width, context);
            // The first child opens a line without a check, so there is a last line to extend
            // below. The small tolerance keeps rounding from breaking a line that fills the width
            // exactly: in a width of 100 with a spacing of 10, children of 40 and 50 share a line
            // and the next one starts another.
            if (lines.isEmpty() || x + m_options.spacing + w > width + 0.01) {
                lines.append({ i, i, 0 });
                x = w;
            } else {
                x += m_options.spacing + w;
            }
            lines.last().end = i + 1;
            // A line is as high as its tallest child, measured at the width it is painted with.
            lines.last().height = std::max(lines.last().height, m_children[i]->height(w, context));
        }
        return lines;
    }

    QList<BlockPtr> m_children;
    WrapOptions m_options;
};

// A horizontal line across the width it is given. It asks for none itself, so it shows only where
// the parent stretches it or shares out free width.
class RuleBlock : public Block
{
public:
    RuleBlock(qreal thickness, const QColor& color, qreal dash, qreal space)
        : m_thickness(thickness), m_color(color), m_dash(dash), m_space(space)
    {
    }
    qreal naturalWidth(const LayoutContext&) const override { return 0; }
    qreal height(qreal, const LayoutContext&) const override { return m_thickness; }
    void paint(QPainter& painter, const QRectF& rect, const LayoutContext&) const override
    {
        if (m_dash <= 0) {
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), m_thickness), m_color);
            return;
        }
        painter.save();
        QPen pen(m_color, m_thickness, Qt::CustomDashLine, Qt::FlatCap);
        // The painter counts dashes in pen widths, so the lengths are divided by the thickness:
        // 0.5 thick with dashes of 2 and spaces of 1 gives 4 and 2. A dashed rule therefore needs
        // a thickness above 0.
        pen.setDashPattern({ m_dash / m_thickness, m_space / m_thickness });
        painter.setPen(pen);
        // The pen is centred on its line; half the thickness down keeps the stroke within the
        // block's height.
        const qreal y = rect.top() + m_thickness / 2;
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        painter.restore();
    }

private:
    qreal m_thickness;
    QColor m_color;
    qreal m_dash;
    qreal m_space;
};

// Places children freely at offsets from its top left corner, the later ones over the earlier. The
// height is the given one, whatever the children need; those that reach beyond it are still
// painted unless the stack clips.
class StackBlock : public Block
{
public:
    StackBlock(const QList<Placed>& children, qreal height, bool clip)
        : m_children(children), m_height(height), m_clip(clip)
    {
    }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        qreal widest = 0;
        // Measured to the right end of each child, with its offset: one at 30 that is 50 wide
        // needs 80.
        for (const Placed& child : m_children)
            widest = std::max(widest, child.at.x() + child.block->naturalWidth(context));
        return widest;
    }
    qreal height(qreal, const LayoutContext&) const override { return m_height; }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        painter.save();
        if (m_clip)
            painter.setClipRect(rect, Qt::IntersectClip);
        for (const Placed& child : m_children) {
            const qreal w = child.block->naturalWidth(context);
            child.block->paint(
                painter, QRectF(rect.topLeft() + child.at, QSizeF(w, child.block->height(w, context))), context);
        }
        painter.restore();
    }

private:
    QList<Placed> m_children;
    qreal m_height;
    bool m_clip;
};

// Turns only the painting. Width and height stay those of the unturned child, so a turned one can
// reach beyond the room reserved for it.
class RotatedBlock : public Block
{
public:
    RotatedBlock(BlockPtr child, qreal radians) : m_child(std::move(child)), m_radians(radians) { }
    qreal naturalWidth(const LayoutContext& context) const override { return m_child->naturalWidth(context); }
    qreal height(qreal width, const LayoutContext& context) const override { return m_child->height(width, context); }
    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        painter.save();
        // The two shifts around the turn make the centre of the rectangle the fixed point; without
        // them the child would swing around the painter's origin.
        painter.translate(rect.center());
        // The page's y axis points down: an anticlockwise turn is a negative angle for the painter.
        painter.rotate(-qRadiansToDegrees(m_radians));
        painter.translate(-rect.center());
        m_child->paint(painter, rect, context);
        painter.restore();
    }

private:
    BlockPtr m_child;
    qreal m_radians;
};

} // namespace

BoxStyle& BoxStyle::border(qreal width, const QColor& color)
{
    // Four equal edges are what lets BoxBlock draw the border as one stroke that follows the
    // corners. Returning the style allows calls to be chained.
    left = top = right = bottom = Edge { width, color };
    return *this;
}

BoxStyle& BoxStyle::corners(qreal r)
{
    radius = Corners { r, r, r, r };
    return *this;
}

BlockPtr row(const QList<BlockPtr>& children, RowOptions options)
{
    return std::make_shared<RowBlock>(children, options);
}

BlockPtr column(const QList<BlockPtr>& children, ColumnOptions options)
{
    return std::make_shared<ColumnBlock>(children, options);
}

BlockPtr flex(BlockPtr child, qreal factor)
{
    // The child must not be null, as the block passes every call on to it without a check.
    return std::make_shared<FlexBlock>(std::move(child), factor);
}

BlockPtr keepWithNext(BlockPtr heading)
{
    return std::make_shared<KeepWithNextBlock>(std::move(heading));
}

BlockPtr wrap(const QList<BlockPtr>& children, WrapOptions options)
{
    return std::make_shared<WrapBlock>(children, options);
}

BlockPtr box(BlockPtr child, const BoxStyle& style)
{
    // The child may be null, which gives a plain coloured or bordered area.
    return std::make_shared<BoxBlock>(std::move(child), style);
}

BlockPtr gap(qreal height)
{
    // Has no width, so it separates the children of a column; hgap does the same for a row.
    return std::make_shared<SpacerBlock>(0, height);
}

BlockPtr hgap(qreal width)
{
    return std::make_shared<SpacerBlock>(width, 0);
}

BlockPtr rule(qreal thickness, const QColor& color, qreal dash, qreal space)
{
    return std::make_shared<RuleBlock>(thickness, color, dash, space);
}

BlockPtr stack(const QList<Placed>& children, qreal height, bool clip)
{
    return std::make_shared<StackBlock>(children, height, clip);
}

BlockPtr rotated(BlockPtr child, qreal radians)
{
    return std::make_shared<RotatedBlock>(std::move(child), radians);
}

} // namespace pdf
