// Writes the Windows program's icon: the logo at seven square sizes, each a 32-bit image with its
// alpha channel, in one .ico file.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

void append16(QByteArray& out, quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof(little));
}

void append32(QByteArray& out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof(little));
}

// A device-independent bitmap as icons hold it: the header counts the colour rows and the mask's,
// rows go bottom-up, then a 1-bit mask (all zero: the alpha channel decides).
QByteArray iconImage(const QImage& logo, int size)
{
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    const QImage scaled
        = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x) {
            square.setPixel(x + (size - scaled.width()) / 2, y + (size - scaled.height()) / 2, scaled.pixel(x, y));
        }
    }

    QByteArray out;
    append32(out, 40);
    append32(out, size);
    append32(out, size * 2);
    append16(out, 1);
    append16(out, 32);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            append32(out, square.pixel(x, y)); // 0xAARRGGBB, stored little-endian as B, G, R, A
        }
    }
    const int maskStride = ((size + 31) / 32) * 4;
    out.append(QByteArray(maskStride * size, '\0'));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s logo.png out.ico\n", argv[0]);
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]));
    if (logo.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    std::vector<QByteArray> images;
    for (int size : kSizes) {
        images.push_back(iconImage(logo, size));
    }

    QByteArray ico;
    append16(ico, 0);
    append16(ico, 1);
    append16(ico, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        ico.append(static_cast<char>(size == 256 ? 0 : size));
        ico.append(static_cast<char>(size == 256 ? 0 : size));
        ico.append('\0'); // no palette
        ico.append('\0');
        append16(ico, 1);
        append16(ico, 32);
        append32(ico, static_cast<quint32>(images[i].size()));
        append32(ico, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images) {
        ico.append(image);
    }

    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
