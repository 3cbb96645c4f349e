/*
 * Lays a styled paragraph out as lines and measures, paints and cuts it for the page layout.
 * Measuring, painting and splitting go through layOut(), which builds a fresh QTextLayout of the
 * whole text at the given width; naturalWidth() uses an unwrapped one. A cut block keeps the full
 * text and only narrows its line range, so its line numbers mean the same lines only while the
 * width stays the same. Widths and heights enter and leave in points and are turned into dots
 * inside.
 */
#include "core/pdf/pdf_blocks.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace pdf {
namespace {

// Text is laid out in device dots (the writer's resolution) so that glyph positions stay exact at
// small sizes; the rest of the layout works in points.
class TextBlock : public Block
{
public:
    TextBlock(const QList<Span>& spans, TextOptions options) : m_options(options)
    {
        for (const Span& span : spans) {
            QString part = span.text;
            // QTextLayout breaks a line at LineSeparator, not at '\n'. One character replaces
            // another, so the range lengths stay right.
            part.replace(QLatin1Char('\n'), QChar::LineSeparator);
            m_ranges.append({ int(m_text.size()), int(part.size()), span.style });
            m_text += part;
        }
        // makeLayout() takes its base font from the first range, so there must be one even without
        // spans.
        if (m_ranges.isEmpty())
            m_ranges.append({ 0, 0, TextStyle {} });
    }

    qreal naturalWidth(const LayoutContext& context) const override
    {
        if (!m_naturalWidth) {
            auto layout = makeLayout(context, QTextOption::NoWrap);
            qreal widest = 0;
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(1e7);
                widest = std::max(widest, line.naturalTextWidth());
            }
            layout->endLayout();
            // Rounded up in dots before the change to points, so that a block given its natural
            // width does not wrap for a fraction of a dot: 100.2 dots at 10 dots a point give 101,
            // then 10.1 points.
            m_naturalWidth = std::ceil(widest) / context.dotsPerPoint;
        }
        return *m_naturalWidth;
    }

    qreal height(qreal width, const LayoutContext& context) const override
    {
        // Only the last width is remembered, and the context is not compared: a block counts on
        // getting the same one at each call.
        if (width != m_measuredWidth) {
            m_measuredWidth = width;
            m_measuredHeight = layOut(width, context).height;
        }
        return m_measuredHeight;
    }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        Laid laid = layOut(rect.width(), context);
        painter.save();
        // Unwrapped lines can run past the rectangle. The clip is set before the transforms
        // because rect is in the caller's coordinates.
        if (!m_options.wrap)
            painter.setClipRect(rect, Qt::IntersectClip);
        // Translate first, while units are still points; after the scale one unit is one dot, as
        // in the layout.
        painter.translate(rect.topLeft());
        painter.scale(1 / context.dotsPerPoint, 1 / context.dotsPerPoint);
        if (m_from == 0 && m_to < 0) {
            laid.layout->draw(&painter, QPointF(0, 0));
        } else {
            // Only this part's lines, moved up to the part's top.
            const int last = m_to < 0 ? laid.layout->lineCount() : std::min(m_to, laid.layout->lineCount());
            for (int i = m_from; i < last; ++i)
                laid.layout->lineAt(i).draw(&painter, QPointF(0, -laid.top));
        }
        painter.restore();
    }

    // Cut between lines: the lines that fit stay, the others go on.
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        if (height(width, context) <= available)
            return { shared_from_this(), nullptr };
        const Laid laid = layOut(width, context);
        const int last = m_to < 0 ? laid.layout->lineCount() : std::min(m_to, laid.layout->lineCount());
        int fitting = 0;
        const qreal limit = available * context.dotsPerPoint + laid.top;
        // The 0.01 dot absorbs rounding from the conversion between points and dots.
        while (m_from + fitting < last && laid.layout->lineAt(m_from + fitting).rect().bottom() <= limit + 0.01)
            ++fitting;
        if (fitting == 0 && !mustPlace)
            return { nullptr, shared_from_this() };
        // With mustPlace one line is placed even if it is too tall; otherwise the whole block
        // would be handed on again.
        fitting = std::max(fitting, 1);
        if (m_from + fitting >= last)
            return { shared_from_this(), nullptr };
        // The second part keeps m_to, so a negative value still means "to the end".
        return { part(m_from, m_from + fitting), part(m_from + fitting, m_to) };
    }

    // Copies the paragraph and forgets its measures: split() has just cached the uncut height for
    // this very width, and the part would otherwise report it as its own.
    TextBlock(const TextBlock& other, int from, int to) : TextBlock(other)
    {
        m_from = from;
        m_to = to;
        m_naturalWidth.reset();
        m_measuredWidth = -1;
    }

private:
    struct Range
    {
        int start;
        int length;
        TextStyle style;
    };

    static QFont fontOf(const TextStyle& style, const LayoutContext& context)
    {
        QFont font = style.font;
        font.setPointSizeF(style.size);
        font.setHintingPreference(QFont::PreferNoHinting);
        // Converts the style's spacing to the unit the font expects: 0.5 at 0.25 points per unit
        // gives 2.
        if (style.letterSpacing != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing / context.pointsPerSpacingUnit);
        return font;
    }

    std::unique_ptr<QTextLayout> makeLayout(const LayoutContext& context, QTextOption::WrapMode wrap) const
    {
        // The device sets the resolution at which point sizes become dots. The first range's font
        // is only the base, as each range brings its own format.
        auto layout = std::make_unique<QTextLayout>(m_text, fontOf(m_ranges.first().style, context), context.device);
        QList<QTextLayout::FormatRange> formats;
        for (const Range& range : m_ranges) {
            QTextCharFormat format;
            format.setFont(fontOf(range.style, context));
            format.setForeground(range.style.color);
            formats.append({ range.start, range.length, format });
        }
        layout->setFormats(formats);
        QTextOption option;
        option.setWrapMode(wrap);
        option.setUseDesignMetrics(true);
        option.setAlignment(m_options.align == Align::Center ? Qt::AlignHCenter
                : m_options.align == Align::End              ? Qt::AlignRight
                                                             : Qt::AlignLeft);
        layout->setTextOption(option);
        return layout;
    }

    BlockPtr part(int from, int to) const { return std::make_shared<TextBlock>(*this, from, to); }

    struct Laid
    {
        std::unique_ptr<QTextLayout> layout;
        qreal height; // of this part's lines, in points
        qreal top; // of this part's first line, in dots
    };

    // Lays out from the first line even for a later part, since the line breaks depend on the text
    // before it. With 40-dot lines and the part [1, 3), top is 40 and bottom 120: 80 dots, or 20
    // points at 4 dots a point.
    Laid layOut(qreal width, const LayoutContext& context) const
    {
        auto layout
            = makeLayout(context, m_options.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        qreal y = 0;
        int lines = 0;
        qreal top = 0;
        qreal bottom = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width * context.dotsPerPoint);
            line.setPosition(QPointF(0, y));
            if (lines == m_from)
                top = y;
            y += line.height();
            if (lines >= m_from && (m_to < 0 || lines < m_to))
                bottom = y;
            // Compared after counting, so a maxLines of 0 or less never matches and sets no limit.
            if (++lines == m_options.maxLines)
                break; // the rest of the text is not laid out, hence not drawn
        }
        layout->endLayout();
        return { std::move(layout), (bottom - top) / context.dotsPerPoint, top };
    }

    QString m_text;
    QList<Range> m_ranges;
    TextOptions m_options;
    int m_from = 0; // the part of the paragraph this block draws: lines [m_from, m_to), m_to < 0 for all
    int m_to = -1;
    mutable std::optional<qreal> m_naturalWidth;
    // Negative, so that the first real width always causes a measure.
    mutable qreal m_measuredWidth = -1;
    mutable qreal m_measuredHeight = 0;
};

} // namespace

BlockPtr text(const QString& content, const TextStyle& style, TextOptions options)
{
    return std::make_shared<TextBlock>(QList<Span> { { content, style } }, options);
}

// Blocks are made as shared pointers because split() returns shared_from_this().
BlockPtr text(const QList<Span>& spans, TextOptions options)
{
    return std::make_shared<TextBlock>(spans, options);
}

} // namespace pdf
