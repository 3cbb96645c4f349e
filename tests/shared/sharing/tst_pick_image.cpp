/*
 * Follows a picture from the file dialog to the bytes handed to the caller, or to the message that
 * explains a refusal. A fake dialog answers with a file written for the case. An accepted picture
 * is checked by its content type and its decoded width, a refused one by the exact text and how
 * long it is shown. The last cases use the screen itself: its snack bar when no message function
 * is given, and silence once it is gone.
 */
#include "fake_file_dialogs.h"
#include "image_samples.h"
#include "screen_test.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_pick_image {

namespace {

QImage filled(int width, int height, const QColor& colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QImage transparentLogo()
{
    // Transparency needs a format with an alpha channel; the default RGB32 of filled() has none.
    QImage logo = filled(500, 500, Qt::transparent, QImage::Format_ARGB32);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the picture is returned.
    QPainter(&logo).fillRect(100, 100, 300, 300, Qt::darkGreen);
    return logo;
}

// Three refusals: the kind of file is not supported, the file cannot be read, and its content
// cannot be decoded. The last two take the file name in place of %1.
const QString refusal = QStringLiteral("Format d'image non pris en charge — utilisez JPEG, PNG ou WEBP.");
const QString unreadable = QStringLiteral("L’image « %1 » n’a pas pu être lue : le fichier a été déplacé, supprimé ou "
                                          "n’est plus lisible. Choisissez-la à nouveau.");
const QString damaged = QStringLiteral(
    "L’image « %1 » ne s’ouvre pas : le fichier est abîmé ou n’est pas une image. Choisissez-en une autre.");

// The messages said during a case. Both lists grow together, so a text and its duration have the
// same index.
struct Shown
{
    QStringList texts;
    QList<std::chrono::milliseconds> durations;
};

ShowMessage recordInto(Shown& shown)
{
    // Holds a reference to the record, which must therefore outlive the returned function.
    return [&shown](const QString& text, std::chrono::milliseconds duration) {
        shown.texts << text;
        shown.durations << duration;
    };
}

} // namespace

class TestPickImage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // Writes the file into the folder the cases share. Opening it truncates it, so a row that
    // reuses "photo.jpg" does not see the bytes of the row before.
    QString fileWith(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        // QVERIFY returns without a value and cannot be used in a function that answers a path;
        // stopping the run keeps a case from going on with a missing picture.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test picture");
        return path;
    }

private slots:
    void thePictureFilesAreTheOnlySource()
    {
        QWidget screen;
        QCOMPARE(demanderLaSourceDeLImage(&screen), std::optional<ImageSource>(ImageSource::Fichiers));
    }

    void cancellingGivesNothing()
    {
        FakeFileDialogs dialogs;
        QWidget screen;
        Shown shown;
        QVERIFY(!await(pickImageFromUser(&screen, recordInto(shown))).has_value());
        QCOMPARE(dialogs.openedCount(), 1);
        QCOMPARE(dialogs.lastParent(), &screen);
        QVERIFY(shown.texts.isEmpty());
    }

    void bringsThePictureDownOrSaysWhyNot_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("contentType"); // empty: refused
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("said");

        // Wider than the limit: 4000 x 2000 comes down to 1024 wide. The upper-case extension is
        // accepted as well.
        QTest::newRow("wide photo") << "photo.JPG" << imageEncodee(filled(4000, 2000, Qt::gray), "jpeg") << "image/jpeg"
                                    << 1024 << "";
        QTest::newRow("small photo re-encoded")
            << "photo.jpeg" << imageEncodee(filled(800, 600, Qt::gray), "jpeg") << "image/jpeg" << 800 << "";
        // Transparency would be lost in a JPEG, so this logo stays a PNG. The opaque PNG of the
        // next row becomes a JPEG.
        QTest::newRow("transparent logo")
            << "logo.png" << imageEncodee(transparentLogo(), "png") << "image/png" << 500 << "";
        QTest::newRow("opaque PNG") << "photo.png" << imageEncodee(filled(600, 300, Qt::blue), "png") << "image/jpeg"
                                    << 600 << "";
        // What decodes is accepted whatever its extension, and a BMP leaves as a JPEG, 1500 pixels
        // wide brought down to 1024.
        QTest::newRow("decodable file of another kind")
            << "scan.bmp" << imageEncodee(filled(1500, 300, Qt::red), "bmp") << "image/jpeg" << 1024 << "";
        // The width of -1 is a filler: refused rows return before it is compared.
        QTest::newRow("damaged .jpg") << "photo.jpg" << QByteArray("pas vraiment une photo") << "" << -1
                                      << damaged.arg("photo.jpg");
        // The first 200 bytes alone are not enough to decode, and a partial picture must not be
        // accepted.
        QTest::newRow("a JPEG cut short") << "photo.jpg" << imageEncodee(filled(800, 600, Qt::gray), "jpeg").left(200)
                                          << "" << -1 << damaged.arg("photo.jpg");
        QTest::newRow("empty .png") << "vide.png" << QByteArray() << "" << -1 << damaged.arg("vide.png");
        QTest::newRow("damaged .webp") << "qr.webp" << QByteArray("RIFF tronqué") << "" << -1 << damaged.arg("qr.webp");
        QTest::newRow("a text named .png")
            << "logo.png" << QByteArray("liste de courses") << "" << -1 << damaged.arg("logo.png");
        // The name decides the message when the content does not decode. The .jpg, .png and .webp
        // rows above are told the picture is damaged, while this .txt is told its format is not
        // supported.
        QTest::newRow("undecodable other file") << "notes.txt" << QByteArray("liste de courses") << "" << -1 << refusal;
        // An empty name stands for a file that is never written; the test then answers with the
        // path of "disparue.jpg".
        QTest::newRow("moved since it was chosen") << "" << QByteArray() << "" << -1 << unreadable.arg("disparue.jpg");
    }
    void bringsThePictureDownOrSaysWhyNot()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, contentType);
        QFETCH(int, width);
        QFETCH(QString, said);
        FakeFileDialogs dialogs;
        dialogs.answerImageWith(
            fileName.isEmpty() ? m_folder.filePath(QStringLiteral("disparue.jpg")) : fileWith(fileName, bytes));
        QWidget screen;
        Shown shown;

        const std::optional<PickedImage> picked = await(pickImageFromUser(&screen, recordInto(shown)));

        if (contentType.isEmpty()) {
            QVERIFY(!picked.has_value());
            // Compares the whole list, so a second message would fail as much as a wrong one. It
            // also ensures there is a duration to read on the next line.
            QCOMPARE(shown.texts, QStringList { said });
            QCOMPARE(shown.durations.constFirst(), std::chrono::milliseconds(4000));
            return;
        }
        QVERIFY(picked.has_value());
        QVERIFY(shown.texts.isEmpty());
        QCOMPARE(picked->contentType, std::optional<QString>(contentType));
        // Decodes the returned bytes again: a width that matches shows they are a complete picture
        // and not only labelled as one.
        QCOMPARE(QImage::fromData(picked->bytes).width(), width);
    }

    // Without a message of its own, the refusal is said as every screen says it: in its snack bar, in the colour
    // of a failure, for 4 seconds.
    void theRefusalIsSaidOnTheScreen()
    {
        FakeFileDialogs dialogs;
        dialogs.answerImageWith(m_folder.filePath(QStringLiteral("disparue.jpg")));
        TestContainer t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new QLabel(QStringLiteral("Fiche"));
        harness.show(screen);

        QVERIFY(!await(pickImageFromUser(screen)).has_value());
        SnackBarHost* snackBars = harness.navigator()->snackBars();
        QCOMPARE(snackBars->currentMessage(), unreadable.arg("disparue.jpg"));
        QVERIFY(snackBars->currentIsError());
        // Time comes from the test's clock, so nothing really waits: at 3.9 s the message is still
        // there, and 0.2 s more takes it past its 4 s.
        t.clock.advance(3900);
        QCOMPARE(snackBars->currentMessage(), unreadable.arg("disparue.jpg"));
        t.clock.advance(200);
        QVERIFY(snackBars->currentMessage().isEmpty());
    }

    void noMessageOnceTheScreenIsGone()
    {
        FakeFileDialogs dialogs;
        dialogs.answerImageWith(fileWith(QStringLiteral("document.gif"), "GIF89a tronqué"));
        auto* screen = new QWidget;
        // The screen goes while the dialog is open. The damaged GIF chosen there would normally be
        // refused with a message, but there is no screen left to say it on.
        dialogs.whileOpen([screen] { delete screen; });
        Shown shown;

        QVERIFY(!await(pickImageFromUser(screen, recordInto(shown))).has_value());
        QVERIFY(shown.texts.isEmpty());
    }
};

QUARNET_TEST(TestPickImage)

} // namespace tst_pick_image

#include "tst_pick_image.moc"
