/*
 * Draws bar and line charts, pies and legend entries as blocks for the PDF layout. A chart settles
 * its ticks and builds its label blocks once, when it is constructed; painting then measures those
 * labels, gives the remaining area to the plot, and maps values to y and category indexes to x.
 * The grid goes down first, then bars, then lines with their dots, so later layers cover earlier
 * ones. A pie turns its positive values into clockwise slices starting at the top.
 */
#include "core/pdf/pdf_blocks.h"

#include "core/formatting/money_format.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pdf {
namespace {

// Round steps (1, 2 or 5 times a power of ten) from 0, or from below the lowest value, past the highest.
QList<qreal> roundTicks(qreal lo, qreal hi)
{
    // Equal bounds, as when there is nothing but zeros to show, still give two different ticks, so
    // the scale never divides by zero.
    if (hi <= lo)
        return { 0, 1 };
    // Aims at about four steps. For -30 to 100, raw is 32.5 and magnitude 10; 10 and 20 are too
    // small, so the step is 50 and the ticks are -50, 0, 50 and 100. When even 5 times the
    // magnitude falls short, as for 0 to 300 (raw 75), the step stays at 10 times it, here 100.
    const qreal raw = (hi - lo) / 4;
    const qreal magnitude = std::pow(10, std::floor(std::log10(raw)));
    qreal step = magnitude * 10;
    for (const qreal factor : { 1.0, 2.0, 5.0 }) {
        if (magnitude * factor >= raw) {
            step = magnitude * factor;
            break;
        }
    }
    QList<qreal> ticks;
    // Repeated addition gathers rounding errors: the half step of slack keeps the last tick from
    // being lost, and a tiny remainder near zero becomes exactly 0.
    for (qreal v = std::floor(lo / step) * step; v <= std::ceil(hi / step) * step + step / 2; v += step)
        ticks.append(std::abs(v) < step / 1000 ? 0 : v);
    return ticks;
}

class ChartBlock : public Block
{
public:
    explicit ChartBlock(ChartOptions options) : m_options(std::move(options))
    {
        // Ticks given by the caller must ascend from a lower first to a higher last one, since
        // those two become the limits of the scale. Fewer than two are replaced by computed ones.
        if (m_options.ticks.size() < 2)
            m_options.ticks = roundTicks(lowest(), highest());
        // One label per tick, in the same order: painting pairs them by index.
        for (const qreal tick : std::as_const(m_options.ticks))
            m_tickLabels.append(
                text(m_options.tickLabel ? m_options.tickLabel(tick) : QString::number(qint64(arrondiEntier(tick))),
                    m_options.axisText, { .wrap = false }));
        for (const QString& category : std::as_const(m_options.categories))
            m_categoryLabels.append(text(category, m_options.axisText, { .wrap = false }));
    }

    // Asks for no width of its own, so a row gives the chart room only if it is made flexible.
    qreal naturalWidth(const LayoutContext&) const override { return 0; }
    qreal height(qreal, const LayoutContext&) const override { return m_options.height; }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        qreal labelWidth = 0;
        for (const BlockPtr& label : m_tickLabels)
            labelWidth = std::max(labelWidth, label->naturalWidth(context));
        const qreal labelHeight = m_tickLabels.first()->height(1e6, context);
        // Half a label is left free at the top for the highest tick's label, and a full label plus
        // 3 below for the categories. With a height of 100 and labels 10 high, the plot runs from
        // 5 to 87 and the category labels from 90 to 100.
        const QRectF plot(rect.left() + labelWidth + 4, rect.top() + labelHeight / 2, rect.width() - labelWidth - 4,
            m_options.height - labelHeight / 2 - labelHeight - 3);
        const qreal lo = m_options.ticks.first();
        const qreal hi = m_options.ticks.last();
        // Values beyond the ticks are drawn at the edge of the plot instead of outside it.
        auto yOf = [&](qreal v) { return plot.bottom() - (std::clamp(v, lo, hi) - lo) / (hi - lo) * plot.height(); };
        const qsizetype count = categoryCount();
        auto xOf = [&](qsizetype i) {
            if (count < 2)
                return plot.center().x();
            // The margin is kept at both ends: a plot 300 wide with a margin of 30 puts three
            // categories at 30, 150 and 270.
            const qreal margin = m_options.categoryMargin;
            return plot.left() + margin + qreal(i) * (plot.width() - 2 * margin) / qreal(count - 1);
        };

        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_options.gridColor, m_options.gridWidth));
        for (qsizetype t = 0; t < m_options.ticks.size(); ++t) {
            const qreal y = yOf(m_options.ticks[t]);
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            const BlockPtr& label = m_tickLabels[t];
            const qreal w = label->naturalWidth(context);
            label->paint(painter, QRectF(plot.left() - 4 - w, y - labelHeight / 2, w, labelHeight), context);
        }
        painter.setPen(QPen(m_options.axisColor, m_options.gridWidth));
        painter.drawLine(plot.bottomLeft(), plot.topLeft());
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());

        const qreal base = std::clamp(m_options.barBase.value_or(0), lo, hi);
        // Grouped series share the bar width side by side, so 30 for three series gives 10 each;
        // in other layouts each bar takes the full width.
        const qsizetype groups = m_options.barLayout == BarLayout::Grouped ? m_options.bars.size() : 1;
        const qreal barWidth = groups > 0 ? m_options.barWidth / qreal(groups) : 0;
        for (qsizetype i = 0; i < count; ++i) {
            qreal above = base;
            qreal below = base;
            for (qsizetype s = 0; s < m_options.bars.size(); ++s) {
                const BarSeries& series = m_options.bars[s];
                // A series with too few values counts as 0 for the missing categories.
                const qreal value = series.values.value(i);
                qreal from = base;
                qreal to = base + value;
                // Positive and negative values pile up apart: from a base of 0, the values 30, -10
                // and 20 cover 0 to 30, 0 to -10 and 30 to 50.
                if (m_options.barLayout == BarLayout::Stacked) {
                    qreal& end = value >= 0 ? above : below;
                    from = end;
                    to = end + value;
                    end = to;
                }
                const qreal left = xOf(i) - m_options.barWidth / 2
                    + (m_options.barLayout == BarLayout::Grouped ? qreal(s) * barWidth : 0);
                // A negative value puts its end below its start, which would give the rectangle a
                // negative height.
                const QRectF bar = QRectF(QPointF(left, yOf(to)), QPointF(left + barWidth, yOf(from))).normalized();
                painter.fillRect(bar, series.color);
                if (series.outline.isValid() && series.outlineWidth > 0) {
                    painter.setPen(QPen(series.outline, series.outlineWidth));
                    // The brush is still empty here, so this adds the outline without painting
                    // over the fill.
                    painter.drawRect(bar);
                }
            }
        }

        for (const LineSeries& series : m_options.lines) {
            QPainterPath path;
            // A line shorter than the categories stops at its last value, where a bar series would
            // go on with zeros.
            for (qsizetype i = 0; i < count && i < series.values.size(); ++i) {
                const QPointF point(xOf(i), yOf(series.values[i]));
                i == 0 ? path.moveTo(point) : path.lineTo(point);
            }
            painter.setPen(QPen(series.color, series.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            painter.setPen(Qt::NoPen);
            painter.setBrush(series.color);
            for (qsizetype i = 0; i < count && i < series.values.size() && series.dotRadius > 0; ++i)
                painter.drawEllipse(QPointF(xOf(i), yOf(series.values[i])), series.dotRadius, series.dotRadius);
        }
        painter.restore();

        for (qsizetype i = 0; i < m_categoryLabels.size(); ++i) {
            const qreal w = m_categoryLabels[i]->naturalWidth(context);
            m_categoryLabels[i]->paint(painter, QRectF(xOf(i) - w / 2, plot.bottom() + 3, w, labelHeight), context);
        }
    }

private:
    qsizetype categoryCount() const
    {
        // The longest list decides, so values without a category name are still drawn.
        qsizetype count = m_options.categories.size();
        for (const BarSeries& series : m_options.bars)
            count = std::max(count, series.values.size());
        for (const LineSeries& series : m_options.lines)
            count = std::max(count, series.values.size());
        return count;
    }

    // The extreme values drawn, counting 0 and, for stacked bars, the sums of each category.
    qreal extreme(bool high) const
    {
        // Starting from 0 keeps the zero line on a computed scale. Stacked values of 30, -10 and
        // 20 give a highest of 50 and a lowest of -10.
        qreal result = 0;
        auto take = [&](qreal v) { result = high ? std::max(result, v) : std::min(result, v); };
        for (qsizetype i = 0; i < categoryCount(); ++i) {
            qreal above = 0;
            qreal below = 0;
            for (const BarSeries& series : m_options.bars) {
                const qreal v = series.values.value(i);
                if (m_options.barLayout == BarLayout::Stacked)
                    (v >= 0 ? above : below) += v;
                else
                    take(v);
            }
            take(above);
            take(below);
        }
        for (const LineSeries& series : m_options.lines)
            for (const qreal v : series.values)
                take(v);
        return result;
    }
    qreal lowest() const { return extreme(false); }
    qreal highest() const { return extreme(true); }

    ChartOptions m_options;
    QList<BlockPtr> m_tickLabels;
    QList<BlockPtr> m_categoryLabels;
};

class PieBlock : public Block
{
public:
    PieBlock(const QList<PieSlice>& slices, qreal diameter, const QColor& outline, qreal outlineWidth)
        : m_slices(slices), m_diameter(diameter), m_outline(outline), m_outlineWidth(outlineWidth)
    {
    }

    qreal naturalWidth(const LayoutContext&) const override { return m_diameter; }
    qreal height(qreal, const LayoutContext&) const override { return m_diameter; }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext&) const override
    {
        qreal total = 0;
        for (const PieSlice& slice : m_slices)
            total += std::max(slice.value, qreal(0));
        // With no positive value there are no shares to compute; the block still takes up its
        // diameter.
        if (total <= 0)
            return;
        QRectF disc(0, 0, m_diameter, m_diameter);
        disc.moveCenter(rect.center());
        painter.save();
        painter.setPen(m_outlineWidth > 0 ? QPen(m_outline, m_outlineWidth) : QPen(Qt::NoPen));
        qreal start = 90; // degrees, anticlockwise from three o'clock: the top
        for (const PieSlice& slice : m_slices) {
            const qreal span = std::max(slice.value, qreal(0)) / total * 360;
            // An empty slice would still leave its outline as a stray radius.
            if (span <= 0)
                continue;
            // The path starts at the centre, so the arc joins it by one radius and closing adds
            // the other. The negative sweep runs clockwise: values 1 and 3 give a quarter from the
            // top to three o'clock, then the other three quarters.
            QPainterPath path(disc.center());
            path.arcTo(disc, start, -span);
            path.closeSubpath();
            painter.setBrush(slice.color);
            painter.drawPath(path);
            start -= span;
        }
        painter.restore();
    }

private:
    QList<PieSlice> m_slices;
    qreal m_diameter;
    QColor m_outline;
    qreal m_outlineWidth;
};

} // namespace

BlockPtr chart(const ChartOptions& options)
{
    return std::make_shared<ChartBlock>(options);
}

BlockPtr pie(const QList<PieSlice>& slices, qreal diameter, const QColor& outline, qreal outlineWidth)
{
    return std::make_shared<PieBlock>(slices, diameter, outline, outlineWidth);
}

BlockPtr legendEntry(const QColor& color, const QString& label, const TextStyle& style, qreal square, qreal gap)
{
    // The swatch is a box without a child, so its fixed size alone gives it its extent.
    BoxStyle swatch;
    swatch.background = color;
    swatch.width = square;
    swatch.height = square;
    return row({ box(nullptr, swatch), hgap(gap), text(label, style, { .wrap = false }) }, { .cross = Cross::Center });
}

} // namespace pdf
