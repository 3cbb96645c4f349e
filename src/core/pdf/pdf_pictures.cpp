/*
 * Makes the blocks that draw pictures and barcodes. Encoded picture bytes go through a small cache
 * of decoded images, then into an ImageBlock, which keeps their proportions and hands the painter
 * a picture reduced to print resolution when the context has a picture cache. Barcode text is
 * encoded by zint into rectangles, gathered as one path in a unit square, which a BarcodeBlock
 * stretches to its size in points.
 */
#include "core/pdf/pdf_blocks.h"
#include "platform/errors/app_errors.h"

#include <QCache>
#include <QCryptographicHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <zint.h>

namespace pdf {
namespace {

// Pictures are embedded with as many pixels as this resolution needs at their drawn size, no more.
constexpr qreal printDpi = 300;

// Decoded pictures by content, so that the same bytes given for every page make one picture.
QImage decoded(const QByteArray& bytes)
{
    // Guards the cache, which all threads share. It stays locked while decoding, so two threads do
    // not decode the same bytes at once.
    static QMutex mutex;
    static QCache<QByteArray, QImage> cache(16);
    // The hash stands for the content, so the cache need not keep the encoded bytes.
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    QMutexLocker lock(&mutex);
    if (const QImage* known = cache.object(key))
        return *known;
    const QImage picture = QImage::fromData(bytes);
    // The cache owns the copy, which shares its pixels with the returned image. Bytes that cannot
    // be decoded give a null image, and that is remembered too.
    cache.insert(key, new QImage(picture));
    return picture;
}

// A picture sized in points by a width, a height, both or neither. A null picture draws nothing.
class ImageBlock : public Block
{
public:
    ImageBlock(const QImage& picture, std::optional<qreal> width, std::optional<qreal> height)
        : m_picture(picture), m_width(width), m_height(height)
    {
    }

    qreal naturalWidth(const LayoutContext&) const override
    {
        if (m_width)
            return *m_width;
        // With a height alone the width follows the proportions: a picture of 300 by 200 pixels
        // set 100 high is 150 wide. With neither, a pixel counts as a point.
        if (m_height && !m_picture.isNull())
            return *m_height * m_picture.width() / m_picture.height();
        return m_picture.width();
    }

    qreal height(qreal width, const LayoutContext&) const override
    {
        if (m_height)
            return *m_height;
        if (m_picture.isNull())
            return 0;
        // Follows the width offered by the caller, not m_width. The null test above also avoids
        // dividing by zero.
        return width * m_picture.height() / m_picture.width();
    }

    void paint(QPainter& painter, const QRectF& rect, const LayoutContext& context) const override
    {
        if (m_picture.isNull())
            return;
        QSizeF fitted = QSizeF(m_picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(rect.center());
        // At 72 points to the inch, a picture drawn 144 points wide needs 600 pixels. Rounding up
        // keeps a tiny picture from asking for none.
        const QSize needed(
            int(std::ceil(fitted.width() * printDpi / 72)), int(std::ceil(fitted.height() * printDpi / 72)));
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, context.pictures ? context.pictures->reduced(m_picture, needed) : m_picture);
        painter.restore();
    }

    // A picture is never cut: taller than the room of an empty page, it is drawn smaller.
    Split split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const override
    {
        if (!mustPlace || height(width, context) <= available || available <= 0)
            return Block::split(width, available, mustPlace, context);
        // The room becomes the height and the width is left open, so that it follows the
        // proportions. The rest is null, which ends the flow's cutting here.
        return { std::make_shared<ImageBlock>(m_picture, std::nullopt, available), nullptr };
    }

private:
    QImage m_picture;
    std::optional<qreal> m_width;
    std::optional<qreal> m_height;
};

struct EncodedSymbol
{
    QPainterPath path; // the bars or modules in a unit square
    int modules = 0; // the symbol's width in modules, without quiet zones
};

// The symbol drawn as one path (one shape: no seams between modules).
EncodedSymbol encodedSymbol(Symbology symbology, const QString& data)
{
    // Freed by ZBarcode_Delete on every way out, including the throws below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw StateError(QStringLiteral("Impossible de préparer le code-barres."));
    symbol->symbology = symbology == Symbology::Code128 ? BARCODE_CODE128 : BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    if (symbology == Symbology::QrCode)
        symbol->option_1 = 2; // error correction level M
    const QByteArray utf8 = data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Zint's warnings rank below ZINT_ERROR and are accepted. The size is tested because the path
    // is divided by it.
    if (data.isEmpty() || status >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0)
        throw ArgumentError(QStringLiteral("Ce texte ne peut pas être mis en code-barres : « %1 ».").arg(data));
    const zint_vector* vector = symbol->vector;
    EncodedSymbol encoded;
    encoded.modules = symbol->width;
    // Rectangles that overlap stay filled; the default odd-even rule would leave holes there.
    encoded.path.setFillRule(Qt::WindingFill);
    // Each axis is divided by its own size, so the symbol fills the unit square whatever its
    // shape. BarcodeBlock then restores the proportions through its width and height.
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        encoded.path.addRect(
            QRectF(r->x / vector->width, r->y / vector->height, r->width / vector->width, r->height / vector->height));
    return encoded;
}

// The symbol stretched between `quiet` points of blank on its left and on its right.
class BarcodeBlock : public Block
{
public:
    BarcodeBlock(QPainterPath symbol, qreal width, qreal height, const QColor& color, qreal quiet = 0)
        : m_symbol(std::move(symbol)), m_width(width), m_height(height), m_color(color), m_quiet(quiet)
    {
    }

    qreal naturalWidth(const LayoutContext&) const override { return m_width; }
    qreal height(qreal, const LayoutContext&) const override { return m_height; }
    void paint(QPainter& painter, const QRectF& rect, const LayoutContext&) const override
    {
        painter.save();
        painter.translate(rect.left() + m_quiet, rect.top());
        // The quiet zones are part of m_width: 100 points with 10 of quiet leave 80 for the bars,
        // starting 10 from the left.
        painter.scale(m_width - 2 * m_quiet, m_height);
        painter.fillPath(m_symbol, m_color);
        painter.restore();
    }

private:
    QPainterPath m_symbol;
    qreal m_width;
    qreal m_height;
    QColor m_color;
    qreal m_quiet;
};

} // namespace

BlockPtr image(const QImage& picture, std::optional<qreal> width, std::optional<qreal> height)
{
    return std::make_shared<ImageBlock>(picture, width, height);
}

BlockPtr image(const QByteArray& bytes, std::optional<qreal> width, std::optional<qreal> height)
{
    return image(decoded(bytes), width, height);
}

BlockPtr barcode(Symbology symbology, const QString& data, qreal width, qreal height, const QColor& color)
{
    // No quiet zone is added: the symbol fills the whole width, and blank around it is left to the
    // caller.
    return std::make_shared<BarcodeBlock>(encodedSymbol(symbology, data).path, width, height, color);
}

// Returns null when the text cannot be encoded or the bars would be narrower than minModule, so
// the caller must test the result.
BlockPtr scannableCode128(const QString& data, qreal width, qreal height, qreal minModule, const QColor& color)
{
    EncodedSymbol symbol;
    try {
        symbol = encodedSymbol(Symbology::Code128, data);
    } catch (const ArgumentError&) {
        return nullptr;
    }
    // The quiet modules on both sides share the width with the bars: 200 points over 100 modules
    // in all give 2 points each.
    const qreal module = width / (symbol.modules + 2 * code128QuietModules);
    if (module < minModule)
        return nullptr;
    return std::make_shared<BarcodeBlock>(std::move(symbol.path), width, height, color, code128QuietModules * module);
}

} // namespace pdf
