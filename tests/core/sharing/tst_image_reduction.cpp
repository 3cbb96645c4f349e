/*
 * Checks how pictures are shrunk and re-encoded, how an already reduced one is recognised, and how
 * a path gives a content type. Inputs are drawn in memory by photo() and turned into bytes by
 * encoded(), so no picture files are needed. Results are judged from the output bytes, through
 * formatOf() and decoded(), as well as from the type the result declares. Table-driven slots come
 * in pairs: Qt Test runs the one ending in _data first, then its partner once per row.
 */
#include "core/sharing/image_reduction.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

namespace tst_image_reduction {

namespace {

// A photo-like picture: a gradient with a few shapes, so that JPEG quality shows in the size.
QImage photo(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // A new QImage holds uninitialised pixels. The gradient below covers the whole rectangle with
    // opaque colours, so an ARGB32 photo ends up with alpha 255 everywhere.
    QImage image(width, height, format);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(200, 40, 30));
    gradient.setColorAt(1, QColor(20, 90, 220));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(250, 220, 40));
    // The + 1 keeps both radii above zero on very small pictures: a height of 10 gives 10 / 5 + 1
    // = 3.
    for (int i = 0; i < 8; ++i)
        painter.drawEllipse(QPoint(width * i / 8, height / 2), width / 20 + 1, height / 5 + 1);
    return image;
}

// For JPEG, the transformation is stored as an orientation tag while the pixels stay unturned. A
// failed write logs a warning and still returns whatever reached the buffer, so callers that
// depend on the input check that it is not empty.
QByteArray encoded(const QImage& image, const char* format, int quality = 90,
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setTransformation(transformation);
    if (!writer.write(image))
        qWarning() << "cannot encode" << format << writer.errorString();
    return bytes;
}

// Detects the format from the content itself, so it can contradict a wrong contentType.
QByteArray formatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the data goes in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

// Bytes that cannot be decoded give a null image of size 0 x 0, which then fails the size
// comparisons.
QImage decoded(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

} // namespace

class TestImageReduction : public QObject
{
    Q_OBJECT

private slots:
    void reducesAndReencodes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QSize>("size");

        // The height follows the width: 3000 * 1024 / 4000 = 768.
        QTest::newRow("wide photo") << encoded(photo(4000, 3000), "jpeg") << 1024 << "image/jpeg" << QSize(1024, 768);
        QTest::newRow("narrow photo keeps its size")
            << encoded(photo(800, 600), "jpeg") << 1024 << "image/jpeg" << QSize(800, 600);
        // The limit is inclusive: a picture exactly as wide as allowed keeps its size.
        QTest::newRow("exactly the width")
            << encoded(photo(1024, 10), "png") << 1024 << "image/jpeg" << QSize(1024, 10);
        QTest::newRow("receipt width") << encoded(photo(2000, 1000), "jpeg") << 1600 << "image/jpeg"
                                       << QSize(1600, 800);

        QImage logo(600, 300, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        // The temporary painter ends with this statement, so the logo is complete before it is
        // encoded. The border around the rectangle keeps alpha 0.
        QPainter(&logo).fillRect(100, 50, 400, 200, QColor(10, 120, 60));
        QTest::newRow("transparent PNG stays PNG") << encoded(logo, "png") << 1024 << "image/png" << QSize(600, 300);
        // Scaled up to 3000 x 1500 first, so that the reduction to 1200 gives 1500 * 1200 / 3000 =
        // 600.
        QTest::newRow("wide transparent PNG")
            << encoded(logo.scaledToWidth(3000), "png") << 1200 << "image/png" << QSize(1200, 600);

        QImage onePixel = photo(300, 200, QImage::Format_ARGB32);
        // A single pixel at alpha 254 instead of 255 is enough to keep the PNG, so opacity has to
        // be tested exactly and on every pixel.
        onePixel.setPixelColor(150, 100, QColor(0, 0, 0, 254));
        QTest::newRow("one pixel below full opacity")
            << encoded(onePixel, "png") << 1024 << "image/png" << QSize(300, 200);

        QTest::newRow("opaque PNG becomes JPEG")
            << encoded(photo(500, 400), "png") << 1024 << "image/jpeg" << QSize(500, 400);
        // Unlike the previous row, this input has an alpha channel, but all its values are 255.
        // The choice of format depends on the pixel values, not on the channel being there.
        QTest::newRow("alpha channel fully opaque becomes JPEG")
            << encoded(photo(500, 400, QImage::Format_ARGB32), "png") << 1024 << "image/jpeg" << QSize(500, 400);
        QTest::newRow("other format") << encoded(photo(640, 480), "bmp") << 1024 << "image/jpeg" << QSize(640, 480);
        // WebP comes from an optional Qt image plugin, so the row exists only where the plugin can
        // write the format.
        if (QImageWriter::supportedImageFormats().contains("webp"))
            QTest::newRow("WebP") << encoded(photo(2048, 1024), "webp") << 1024 << "image/jpeg" << QSize(1024, 512);
        // The stored pixels are 400 x 200 and the tag asks for a quarter turn. Since decoded()
        // does not apply orientation tags, a size of 200 x 400 shows that the pixels themselves
        // were turned.
        QTest::newRow("photo turned by its orientation tag")
            << encoded(photo(400, 200), "jpeg", 90, QImageIOHandler::TransformationRotate90) << 1024 << "image/jpeg"
            << QSize(200, 400);
    }
    void reducesAndReencodes()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, maxWidth);
        QFETCH(QString, contentType);
        QFETCH(QSize, size);
        // Separates a failed encoding of the test picture from a failure of the reduction.
        QVERIFY(!input.isEmpty());

        const std::optional<PickedImage> reduced = reduireImage(input, maxWidth, 80);

        QVERIFY(reduced.has_value());
        QCOMPARE(reduced->contentType, std::optional<QString>(contentType));
        QCOMPARE(formatOf(reduced->bytes), contentType == QLatin1String("image/png") ? QByteArray("png") : "jpeg");
        const QImage image = decoded(reduced->bytes);
        QCOMPARE(image.size(), size);
        QVERIFY(reduced->bytes != input); // always re-encoded
        // JPEG cannot carry transparency, so the alpha channel is checked for PNG results only.
        if (contentType == QLatin1String("image/png"))
            QVERIFY(image.hasAlphaChannel());
    }

    void keepsTransparentPixelsTransparent()
    {
        QImage logo(400, 400, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        // The left half is red and the right half stays transparent. After the reduction from 400
        // to 100 pixels, the edge moves from x = 200 to x = 50.
        QPainter(&logo).fillRect(0, 0, 200, 400, Qt::red);
        const std::optional<PickedImage> reduced = reduireImage(encoded(logo, "png"), 100, 80);
        QVERIFY(reduced.has_value());
        const QImage image = decoded(reduced->bytes);
        QCOMPARE(image.size(), QSize(100, 100));
        // Both samples lie 40 pixels from the edge at x = 50, out of reach of the blending that
        // smooth scaling causes there.
        QCOMPARE(qAlpha(image.pixel(90, 50)), 0);
        QCOMPARE(image.pixelColor(10, 50), QColor(Qt::red));
    }

    void encodesAtTheGivenQuality()
    {
        // At 1000 pixels the input is under the limit of 1024, so both results keep the same size
        // and differ by quality alone. It is opaque, so both are JPEG.
        const QByteArray input = encoded(photo(1000, 800), "png");
        const std::optional<PickedImage> low = reduireImage(input, 1024, 30);
        const std::optional<PickedImage> high = reduireImage(input, 1024, 95);
        QVERIFY(low && high);
        // The factor of two leaves a wide margin, so small differences between JPEG encoders do
        // not decide the result.
        QVERIFY2(low->bytes.size() * 2 < high->bytes.size(), "quality 30 should be far smaller than 95");
    }

    void refusesWhatCannotBeDecoded_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("maxWidth");
        // The explicit QByteArray matters: Qt Test streams a bare literal as a QString, which
        // would not match the column type.
        QTest::newRow("not a picture") << QByteArray("bonjour, ceci n'est pas une image") << 1024;
        QTest::newRow("empty") << QByteArray() << 1024;
        // Twenty bytes keep the start of the JPEG header but no picture data.
        QTest::newRow("truncated JPEG") << encoded(photo(300, 300), "jpeg").left(20) << 1024;
        // The picture itself is valid here; the width of 0 alone causes the refusal.
        QTest::newRow("no width allowed") << encoded(photo(300, 300), "png") << 0;
    }
    void refusesWhatCannotBeDecoded()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, maxWidth);
        QCOMPARE(reduireImage(input, maxWidth, 80).has_value(), false);
    }

    void reducesOnAWorkerAndRefusesWhatDoesNotDecode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("width"); // 0: refused
        QTest::newRow("photo") << encoded(photo(3000, 1500), "png") << 1024;
        QTest::newRow("undecodable") << QByteArray("pas une image") << 0;
        // The start looks like a JPEG, so checking the first bytes is not enough to accept it:
        // decoding has to fail and give an empty result.
        QTest::newRow("a JPEG header then junk") << QByteArray("\xff\xd8\xff\xe0") + QByteArray(4096, 'j') << 0;
    }
    void reducesOnAWorkerAndRefusesWhatDoesNotDecode()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, width);

        const std::optional<PickedImage> result = await(reduireSiLaPlateformeNeLaFaitPas(input, 1024));

        // The width column also says whether a result is expected: 1024 means a picture of that
        // width, 0 means none.
        QCOMPARE(result.has_value(), width > 0);
        if (result) {
            QCOMPARE(result->contentType, std::optional<QString>("image/jpeg"));
            QCOMPARE(decoded(result->bytes).width(), width);
        }
    }

    void aReducedPictureIsRecognised_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("JPEG at the width") << encoded(photo(1600, 900), "jpeg") << true;
        QTest::newRow("PNG") << encoded(photo(300, 300), "png") << true;
        // One pixel over the limit of 1600 used by the test, against the first row, which sits
        // exactly on it.
        QTest::newRow("wider than allowed") << encoded(photo(1601, 900), "jpeg") << false;
        QTest::newRow("BMP") << encoded(photo(300, 300), "bmp") << false;
        QTest::newRow("junk") << QByteArray(4096, 'j') << false;
        // A correct signature followed by junk must not count as a picture, so recognition has to
        // look past the first eight bytes.
        QTest::newRow("a PNG signature then junk")
            << QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, 'x') << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void aReducedPictureIsRecognised()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, reduced);
        QCOMPARE(estUneImageReduite(bytes, 1600), reduced);
    }

    void typeFromTheFileExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::newRow("jpg") << "/images/photo.jpg" << std::optional<QString>("image/jpeg");
        // Covers both an upper-case extension and backslashes as separators.
        QTest::newRow("JPEG upper case") << "C:\\Images\\PHOTO.JPEG" << std::optional<QString>("image/jpeg");
        QTest::newRow("png") << "logo.Png" << std::optional<QString>("image/png");
        QTest::newRow("webp") << "qr.webp" << std::optional<QString>("image/webp");
        QTest::newRow("gif") << "anim.gif" << std::optional<QString>();
        QTest::newRow("no extension") << "photo" << std::optional<QString>();
        // The last extension decides, so a .jpg earlier in the name gives no type.
        QTest::newRow("jpg inside the name") << "photo.jpg.txt" << std::optional<QString>();
    }
    void typeFromTheFileExtension()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, type);
        QCOMPARE(imageContentTypeForPath(path), type);
    }
};

QUARNET_GUILESS_TEST(TestImageReduction)

} // namespace tst_image_reduction

#include "tst_image_reduction.moc"
