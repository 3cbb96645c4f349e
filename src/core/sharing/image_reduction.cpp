/*
 * Turns picture bytes into a smaller encoded picture by decoding, turning upright, narrowing and
 * encoding again. The pixels decide the output format, not the format that came in. Any step that
 * fails ends in none, and the coroutine runs the same work on a worker thread.
 */
#include "core/sharing/image_reduction.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// An alpha channel alone proves nothing, as many opaque pictures carry one; one pixel below 255 is
// enough. Converting to ARGB32 first lets each line be read as QRgb values.
bool usesTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's default, as the PNG call does with -1.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return encoded;
}

} // namespace

std::optional<PickedImage> reduireImage(const QByteArray& bytes, int maxWidth, int quality)
{
    if (bytes.isEmpty() || maxWidth < 1)
        return std::nullopt;
    QBuffer source;
    source.setData(bytes);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&source);
    reader.setDecideFormatFromContent(true);
    // A re-encoded photo loses its orientation tag: turn it upright while it is known.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // Measured after the upright turn, so the limit applies to the width as seen. With a limit of
    // 1200, 3000 by 2000 becomes 1200 by 800; a narrower picture is not enlarged.
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    if (image.isNull())
        return std::nullopt;

    if (usesTransparency(image)) {
        std::optional<QByteArray> png = encode(image, "png", -1);
        if (!png)
            return std::nullopt;
        return PickedImage { std::move(*png), QStringLiteral("image/png") };
    }
    // JPEG has no transparency, and by now the pixels are known to be opaque, so dropping the
    // alpha channel loses nothing.
    std::optional<QByteArray> jpeg = encode(image.convertToFormat(QImage::Format_RGB32), "jpeg", quality);
    if (!jpeg)
        return std::nullopt;
    return PickedImage { std::move(*jpeg), QStringLiteral("image/jpeg") };
}

// The worker gets its own copies of the arguments, and an exception there becomes none instead of
// reaching the caller.
QCoro::Task<std::optional<PickedImage>> reduireSiLaPlateformeNeLaFaitPas(QByteArray bytes, int maxWidth, int quality)
{
    // Awaited from a local: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<std::optional<PickedImage>> reduction = QtConcurrent::run([bytes, maxWidth, quality] {
        try {
            return reduireImage(bytes, maxWidth, quality);
        } catch (...) {
            return std::optional<PickedImage>(); // a failure of the worker is no result
        }
    });
    co_return co_await reduction;
}
