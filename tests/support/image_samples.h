#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// The bytes of `image` encoded as `format` ("PNG", "JPEG" at `quality`), as a file or the server holds them.
QByteArray imageEncodee(const QImage& image, const char* format = "PNG", int quality = -1);
// A picture of one colour, as PNG bytes.
QByteArray pngUni(QSize size, const QColor& colour);
