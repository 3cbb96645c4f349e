/*
 * Decides which pictures are accepted, in two separate ways: by a path's extension, which says
 * nothing about the content, and by the bytes themselves. Both know the same three formats.
 */
#include "core/sharing/picked_image.h"

#include <QBuffer>
#include <QImageReader>

std::optional<QString> imageContentTypeForPath(const QString& path)
{
    if (path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        return QStringLiteral("image/jpeg");
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QStringLiteral("image/png");
    if (path.endsWith(QLatin1String(".webp"), Qt::CaseInsensitive))
        return QStringLiteral("image/webp");
    return std::nullopt;
}

// An absent type is refused, and the comparison is exact: "IMAGE/PNG" does not pass.
bool isUploadableImageType(const std::optional<QString>& contentType)
{
    return contentType
        && (*contentType == QLatin1String("image/jpeg") || *contentType == QLatin1String("image/png")
            || *contentType == QLatin1String("image/webp"));
}

QString refusDeLImage()
{
    return QStringLiteral("Format d'image non pris en charge — utilisez JPEG, PNG ou WEBP.");
}

bool estUneImageReduite(const QByteArray& bytes, int maxWidth)
{
    QBuffer source;
    source.setData(bytes);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&source);
    // The format comes from the bytes, so a misleading file name has no effect.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "webp")
        return false;
    // Read without decoding the pixels, so damage further into the file goes unnoticed. A size the
    // reader cannot tell is invalid and refused.
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() && size.width() <= maxWidth;
}
