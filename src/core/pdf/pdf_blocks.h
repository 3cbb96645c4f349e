#pragma once

#include "core/pdf/pdf_block.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The blocks that documents are described with. Every size is in points (1/72 inch).
namespace pdf {

// Text

struct TextStyle
{
    QFont font {}; // family and weight; the size is `size`
    qreal size = 9;
    QColor color = Qt::black;
    qreal letterSpacing = 0;
};

struct Span
{
    QString text {};
    TextStyle style {};
};

enum class Align { Start, Center, End };

struct TextOptions
{
    Align align = Align::Start;
    int maxLines = 0; // 0: as many as the text needs
    bool wrap = true; // false: each paragraph on one line, cut at the block's edge
};

// A paragraph; "\n" starts a new line. An empty text still takes one line.
BlockPtr text(const QString& text, const TextStyle& style, TextOptions options = {});
BlockPtr text(const QList<Span>& spans, TextOptions options = {});

// Containers

// Where children sit across a row (vertically) or a column (horizontally).
enum class Cross { Start, Center, End, Stretch };
// How the free length of a row or column is shared when no child is flexible.
enum class Main { Start, Center, End, SpaceBetween };

struct RowOptions
{
    qreal spacing = 0;
    Cross cross = Cross::Start;
    Main main = Main::Start;
};

struct ColumnOptions
{
    qreal spacing = 0;
    Cross cross = Cross::Stretch;
    Main main = Main::Start;
    bool keepTogether = false; // never cut at a page break
};

// Children of a row take their natural width, flexible ones share what is left.
BlockPtr row(const QList<BlockPtr>& children, RowOptions options = {});
// Children of a column are stacked; a column flows across pages, cut between its children.
BlockPtr column(const QList<BlockPtr>& children, ColumnOptions options = {});
// A child of a row or column that takes a share of the free length, in proportion to `factor`.
BlockPtr flex(BlockPtr child, qreal factor = 1);
// A heading that never ends a page: when a column is cut right after it, it goes on with what follows.
BlockPtr keepWithNext(BlockPtr heading);

struct WrapOptions
{
    qreal spacing = 0; // between children on a line
    qreal runSpacing = 0; // between lines
    Cross cross = Cross::Center; // where children of different heights sit on their line
};
// Children side by side at their natural width, going on to a new line when the width is used up
// (legends, chips). A child wider than the whole width has a line of its own, narrowed to it.
BlockPtr wrap(const QList<BlockPtr>& children, WrapOptions options = {});

struct Edge
{
    qreal width = 0;
    QColor color = Qt::black;
};

struct Corners
{
    qreal topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
};

struct BoxStyle
{
    QMarginsF padding {};
    QColor background {}; // invalid: none
    Edge left {}, top {}, right {}, bottom {};
    Corners radius {};
    std::optional<qreal> width {}, height {}; // fixed outer size
    std::optional<Align> alignX {}, alignY {}; // where a smaller child sits; none: it fills the width, at the top
    bool clip = false;

    BoxStyle& border(qreal width, const QColor& color);
    BoxStyle& corners(qreal radius);
};

// A child inside padding, background, borders (inside the box's edges) and rounded corners.
BlockPtr box(BlockPtr child, const BoxStyle& style);
// Empty space: `gap` down a column, `hgap` along a row.
BlockPtr gap(qreal height);
BlockPtr hgap(qreal width);
// A horizontal line across the width, `thickness` high, solid or dashed (dash and space lengths).
BlockPtr rule(qreal thickness, const QColor& color, qreal dash = 0, qreal space = 0);

struct Placed
{
    QPointF at {};
    BlockPtr block {};
};
// Children placed at offsets from the top left, in an area `height` high as wide as its parent gives.
BlockPtr stack(const QList<Placed>& children, qreal height, bool clip = false);
// The child turned about its centre; positive angles turn anticlockwise. Layout keeps the unturned size.
BlockPtr rotated(BlockPtr child, qreal radians);

// Pictures

// A picture fitted in its box keeping its proportions, centred. A missing side follows the picture's
// proportions (the box then takes the width it is given). A null picture leaves the box empty.
BlockPtr image(const QImage& picture, std::optional<qreal> width = {}, std::optional<qreal> height = {});
// Bytes that cannot be decoded leave the box empty.
BlockPtr image(const QByteArray& bytes, std::optional<qreal> width = {}, std::optional<qreal> height = {});

enum class Symbology { Code128, QrCode };
// A barcode stretched to the box, without human-readable text (QR: medium error correction).
// Data the symbology cannot hold throws ArgumentError.
BlockPtr barcode(Symbology symbology, const QString& data, qreal width, qreal height, const QColor& color = Qt::black);

// The blank a Code 128 reader needs on each side of the bars, in modules.
inline constexpr int code128QuietModules = 10;
// 0.25 mm: two dots of a 203 dpi label printer, the narrowest bar common printers render evenly.
inline constexpr qreal minimumModule = 0.25 * 72 / 25.4;
// A Code 128 that a scanner reads back wherever it is put: `width` wide, its bars centred between quiet
// zones of ten modules, each module as wide as the width allows. None when the modules would be narrower
// than `minModule` or the data cannot be put in Code 128: the caller then prints the text itself.
BlockPtr scannableCode128(
    const QString& data, qreal width, qreal height, qreal minModule = minimumModule, const QColor& color = Qt::black);

// Charts, drawn as shapes in the document's fonts

struct BarSeries
{
    QString name {};
    QColor color {};
    QList<qreal> values {}; // one per category
    QColor outline {}; // invalid: none
    qreal outlineWidth = 0;
};

struct LineSeries
{
    QString name {};
    QColor color {};
    QList<qreal> values {}; // one per category
    qreal width = 1.6;
    qreal dotRadius = 2.5; // 0: no dots
};

enum class BarLayout { Grouped, Stacked };

struct ChartOptions
{
    qreal height = 175;
    QStringList categories {};
    // The value axis: each value gets a grid line and a label. Empty: round steps from the data.
    QList<qreal> ticks {};
    std::function<QString(qreal)> tickLabel {}; // none: the value as a whole number
    TextStyle axisText {};
    QColor gridColor = QColor(0xDD, 0xE3, 0xDF);
    qreal gridWidth = 0.4;
    QColor axisColor = QColor(0xDD, 0xE3, 0xDF);
    qreal categoryMargin = 20; // space before the first category's centre and after the last one's
    qreal barWidth = 15; // of all the bars of one category together
    BarLayout barLayout = BarLayout::Grouped;
    std::optional<qreal> barBase {}; // the value bars rise from; none: zero (or the axis end nearest to it)
    QList<BarSeries> bars {}; // drawn first
    QList<LineSeries> lines {}; // drawn over the bars, straight segments with round caps and joins
};

// A cartesian chart as wide as its parent gives: value labels on the left, category labels underneath.
BlockPtr chart(const ChartOptions& options);

struct PieSlice
{
    qreal value = 0;
    QColor color {};
};
// Slices in proportion to their values, clockwise from the top, each outlined; no labels (see legend).
BlockPtr pie(
    const QList<PieSlice>& slices, qreal diameter, const QColor& outline = Qt::white, qreal outlineWidth = 1.5);
// A square of the colour and its label, centred on one line: one entry of a chart's legend.
BlockPtr legendEntry(
    const QColor& color, const QString& label, const TextStyle& style, qreal square = 9, qreal gap = 4);

// Tables

struct TableColumn
{
    qreal fixed = 0; // points, when above 0
    qreal flex = 1; // otherwise a share of the free width
};

struct TableRow
{
    QList<BlockPtr> cells {};
    QColor background {};
    Edge top {}, bottom {};
};

struct TableOptions
{
    QList<TableColumn> columns {};
    QMarginsF cellPadding {};
    Cross cellAlign = Cross::Start; // vertical place of a cell's content in its row
    bool repeatHeader = true; // the header row starts every page the table runs onto
};

// Rows keep the columns' widths and flow across pages, cut between rows.
BlockPtr table(const TableOptions& options, const std::optional<TableRow>& header, const QList<TableRow>& rows);

} // namespace pdf
