#pragma once

#include "core/pdf/pdf_block.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QString>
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
