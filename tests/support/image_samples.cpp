/*
 * Encodes images in memory, through a QBuffer that writes into the returned bytes.
 */
#include "image_samples.h"

#include <QBuffer>

QByteArray imageEncodee(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray pngUni(QSize size, const QColor& colour)
{
    // RGB32 has no alpha channel, so the picture is opaque.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return imageEncodee(image);
}
