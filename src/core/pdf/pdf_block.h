#pragma once

#include <QImage>
#include <QRectF>
#include <map>
#include <memory>
#include <tuple>

class QPainter;
class QPaintDevice;

namespace pdf {

// Pictures brought down to what they need on paper, for one document. The same picture drawn at the same
// size on many pages is then the same QImage, which the PDF writer embeds once.
class PictureCache
{
public:
    // `picture` reduced to at most `pixels` (keeping its proportions), or itself when it is smaller.
    QImage reduced(const QImage& picture, const QSize& pixels);

private:
    std::map<std::tuple<qint64, int, int>, QImage> m_reduced;
};

// What blocks need to measure text: the device the PDF is written on, its dots per point, and the points
// of letter spacing that one unit of QFont's absolute spacing gives on it (Qt scales it by the screen's dpi).
struct LayoutContext
{
    QPaintDevice* device = nullptr;
    qreal dotsPerPoint = 1;
    qreal pointsPerSpacingUnit = 1;
    PictureCache* pictures = nullptr; // none: pictures are drawn as they are
    qreal pageRoom = 0; // while cutting pages: the height a page's body offers; 0 when unknown
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;

// A block cut at a page break: what stays on this page and what goes on (either may be empty).
struct Split
{
    BlockPtr head;
    BlockPtr rest;
};

// One element of a document. Sizes are in points; blocks are immutable and may be shared.
class Block : public std::enable_shared_from_this<Block>
{
public:
    virtual ~Block() = default;

    // The width the block takes when nothing constrains it.
    virtual qreal naturalWidth(const LayoutContext& context) const = 0;
    virtual qreal height(qreal width, const LayoutContext& context) const = 0;
    virtual void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const = 0;

    // Cuts the block so that its head fits in `available` points. A block that cannot be cut goes whole
    // to the next page, unless `mustPlace` (an empty page): then as little as possible is placed.
    virtual Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const;
};

} // namespace pdf
