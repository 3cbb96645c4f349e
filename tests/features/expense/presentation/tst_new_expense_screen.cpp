/*
 * Drives the new expense screen through its widgets, with a fake file dialog and a local database
 * behind it. The first test picks a file as the receipt, checks what the screen keeps or says,
 * then saves offline and looks at the queued payload. The second saves online and leaves the
 * screen while the request is running, then checks the server and the queue. In both, the queue is
 * read through a separate service on the same database, so the result does not depend on the
 * screen's own state.
 */
#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "core/sharing/picked_image.h"
#include "core/sync/sync_queue_service.h"
#include "design/app_theme.h"
#include "fake_file_dialogs.h"
#include "features/expense/presentation/new_expense_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace tst_new_expense_screen {

namespace {

// Encodes a plain picture in memory, which gives the accepted row a real JPEG of known size
// without a file kept beside the tests.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(120, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

struct Fixture : SignedInFixture
{
    // The fixture starts offline, so a saved expense stays in the queue where the test can read
    // it. The shop is made known to the database before a screen opens on it.
    Fixture() : SignedInFixture(false) { connaitreLesBoutiques(database.open(), { "shop-1" }); }
};

} // namespace

class TestNewExpenseScreen : public QObject
{
    Q_OBJECT
private:
    // Shared by the rows. Several reuse recu.jpg, which is harmless because opening with WriteOnly
    // truncates what an earlier row wrote.
    QTemporaryDir m_folder;

private slots:
    void initTestCase() { AppTheme::install(*qApp); }

    // Only a file that decodes as a picture becomes the receipt photo, reduced; anything else is refused
    // with a message and never reaches the queue.
    void aReceiptPhotoMustBeAPicture_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("said"); // what the screen says of a file it does not take
        QByteArray junk(8 * 1024 * 1024, Qt::Uninitialized);
        // The filler is computed rather than random, so a failure can be reproduced. The bytes
        // begin 0 then 239 (7919 & 0xff), which is not a JPEG signature, and the i / 13 term keeps
        // the pattern from repeating every 256 bytes.
        for (qsizetype i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919 + i / 13) & 0xff);
        const QString damaged = QStringLiteral("L’image « %1 » ne s’ouvre pas : le fichier est abîmé");
        QTest::newRow("junk named .jpg") << "recu.jpg" << junk << false << damaged.arg("recu.jpg");
        // A right signature and a right extension are not enough: the content behind them has to
        // decode.
        QTest::newRow("a JPEG header then junk")
            << "recu.jpeg" << QByteArray("\xff\xd8\xff\xe0") + junk.left(4096) << false << damaged.arg("recu.jpeg");
        QTest::newRow("a text named .png")
            << "recu.png" << QByteArray("Liste de courses : riz, huile, savon.\n") << false << damaged.arg("recu.png");
        // The .txt extension gets the general refusal, not the "damaged" message that the same
        // text gets under a .png name.
        QTest::newRow("a text") << "recu.txt" << QByteArray("Liste de courses : riz, huile, savon.\n") << false
                                << refusDeLImage();
        // Chosen, then moved before the screen could read it.
        QTest::newRow("moved since it was chosen")
            << "" << QByteArray() << false << "L’image « parti.jpg » n’a pas pu être lue : le fichier a été déplacé";
        QTest::newRow("a photo") << "recu.jpg" << jpeg(3000, 2000) << true << "";
    }
    void aReceiptPhotoMustBeAPicture()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QFETCH(QString, said);
        Fixture f;
        FakeFileDialogs dialogs;
        // An empty file name marks the row whose file is gone: the dialog answers with a path that
        // was never written.
        if (fileName.isEmpty()) {
            dialogs.answerImageWith(m_folder.filePath("parti.jpg"));
        } else {
            QFile file(m_folder.filePath(fileName));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            dialogs.answerImageWith(file.fileName());
        }
        ScreenHarness harness;
        auto* screen = new NewExpenseScreen(f.t.container, boutiqueDeTest());
        harness.show(screen);

        // The signal is awaited for refused files as well, so the checks below run once the screen
        // has finished with the file.
        QVERIFY(harness.clickAndWait("depense-ajouter-photo", screen, &NewExpenseScreen::photoChangee));
        QCOMPARE(screen->photo().has_value(), taken);
        // The 3000 pixel wide picture must come back 1600 wide, which shows that the reduced copy
        // is kept and not the bytes chosen.
        if (taken)
            QCOMPARE(QImage::fromData(*screen->photo()).width(), 1600);
        else
            QTRY_VERIFY2(harness.shows(said), qPrintable(harness.visibleTexts().join(" | ")));

        // The expense is saved in the refused rows too: a bad receipt must not stop the expense
        // itself from being recorded.
        harness.find<TextFormField>("depense-montant")->edit()->setText("2500");
        QVERIFY(harness.clickAndWait("depense-enregistrer", screen, &NewExpenseScreen::enregistrementTermine));
        const QList<PendingOperation> queued
            = await(SyncQueueService(f.database.helper(), f.t.clock).pendingOperations());
        QCOMPARE(queued.size(), 1);
        // The payload has the photo key exactly when the picture was taken; a refusal leaves the
        // key out rather than empty.
        QCOMPARE(queued.first().payload.contains("receiptPhotoBase64"), taken);
    }

    // The new expense left (back) while it is being sent: the answer comes once the screen is gone, and the
    // expense is on the server with nothing left waiting.
    void leavingTheExpenseWhileItIsSentKeepsIt()
    {
        SignedInFixture f;
        connaitreLesBoutiques(f.database.open(), { "shop-1" });
        const QString path = "/api/shops/shop-1/expenses";
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "id", "e1" } }, 201));
        ScreenHarness harness;
        auto* screen = new NewExpenseScreen(f.t.container, boutiqueDeTest());
        // The screen is pushed over a first route so that going back has somewhere to land.
        harness.pushOverFirstRoute(screen);
        harness.settle();
        // The lambda starts the request. A QVERIFY that fails inside it returns from the lambda
        // only, though the failure is still recorded.
        QVERIFY(harness.leaveWhileItsRequestRuns(f.t.server, "POST", path, screen, [&harness] {
            harness.find<TextFormField>("depense-montant")->edit()->setText("2500");
            QVERIFY(harness.click("depense-enregistrer"));
        }));
        // A count of one shows that leaving neither lost the request nor sent it a second time.
        QCOMPARE(f.t.server.count("POST", path), 1);
        QCOMPARE(f.t.server.requestsTo("POST", path).first().multipartFields().value("amount").toDouble(), 2500.0);
        QVERIFY(await(SyncQueueService(f.database.helper(), f.t.clock).pendingOperations()).isEmpty());
    }
};

QUARNET_TEST(TestNewExpenseScreen)

} // namespace tst_new_expense_screen

#include "tst_new_expense_screen.moc"
