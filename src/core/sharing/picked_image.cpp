#include "core/sharing/picked_image.h"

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

bool isUploadableImageType(const std::optional<QString>& contentType)
{
    return contentType
        && (*contentType == QLatin1String("image/jpeg") || *contentType == QLatin1String("image/png")
            || *contentType == QLatin1String("image/webp"));
}
