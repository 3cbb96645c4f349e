/*
 * Tests the round customer avatar: the initials it falls back on, when it fetches a photo, and
 * what it says when a chosen file cannot be read. The widget is shown alone in a harness, with a
 * signed-in container, a fake server and scripted file dialogs around it. The server's request
 * count is the main witness, since two of the cases must send nothing.
 */
#include "client_de_test.h"
#include "core/local_db/local_database.h"
#include "fake_file_dialogs.h"
#include "features/customer/presentation/customer_photo_avatar.h"
#include "image_samples.h"
#include "screen_test.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_customer_photo_avatar {

namespace {

Customer client(bool hasPhoto)
{
    // The flag on the customer tells the avatar whether a photo exists, so two avatars can differ
    // by it alone.
    Customer c = clientDeTest("c1", "Rose Ngo");
    c.hasPhoto = hasPhoto;
    return c;
}

QByteArray png()
{
    return pngUni(QSize(8, 8), Qt::red);
}

} // namespace

class TestCustomerPhotoAvatar : public QObject
{
    Q_OBJECT
private slots:
    void initialsTakeTheFirstTwoWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("un mot") << "rose"
                                << "R";
        QTest::newRow("deux mots") << "rose ngo"
                                   << "RN";
        // Runs of blanks do not count as words, the third word is ignored, and the accent survives
        // the capital: "élise ngo bessala" gives "ÉN".
        QTest::newRow("trois mots et blancs") << "  élise   ngo  bessala "
                                              << "ÉN";
        // A name made of blanks has no letter to take, so a question mark fills the place.
        QTest::newRow("vide") << "   "
                              << "?";
    }
    void initialsTakeTheFirstTwoWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(CustomerPhotoAvatar::initiales(name), initials);
    }

    void photoIsAskedOnlyWhenTheCustomerHasOne()
    {
        TemporaryDatabase database;
        TestContainer t;
        t.signIn();
        database.open();
        // The photo is available from the start, so the zero requests checked below come from the
        // customer's flag and not from a missing route.
        t.server.on("GET", "/api/shops/shop-1/customers/c1/photo", FakeResponse::bytes(png(), "image/png"));
        ScreenHarness harness(QSize(400, 400), t.clock);
        auto* without = new CustomerPhotoAvatar(t.container, "shop-1", client(false));
        harness.show(without);
        harness.settle();
        QCOMPARE(t.server.requestCount(), 0);
        QVERIFY(without->badgeShown());
        QCOMPARE(without->accessibleLabel(), QString("Ajouter une photo de Rose Ngo"));

        auto* with = new CustomerPhotoAvatar(t.container, "shop-1", client(true));
        // Created before show(), because the load may end before the test starts waiting; the
        // check below accepts either order.
        QSignalSpy loaded(with, &CustomerPhotoAvatar::chargementTermine);
        harness.show(with);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        QVERIFY(with->hasPhoto());
        QVERIFY(!with->badgeShown());
        QCOMPARE(with->accessibleLabel(), QString("Changer la photo de Rose Ngo"));
    }

    // A photo chosen, then moved before it could be read: the avatar says why and sends nothing.
    void aPhotoThatCannotBeReadIsSaidAndNothingSent()
    {
        TemporaryDatabase database;
        TestContainer t;
        t.signIn();
        database.open();
        QTemporaryDir folder;
        FakeFileDialogs dialogs;
        // The folder is empty, so the dialog returns a path to a file that does not exist, just as
        // if it had been moved after being chosen.
        dialogs.answerImageWith(folder.filePath("rose.jpg"));
        ScreenHarness harness(QSize(400, 400), t.clock);
        auto* avatar = new CustomerPhotoAvatar(t.container, "shop-1", client(false));
        harness.show(avatar);
        harness.settle();
        QTest::mouseClick(avatar, Qt::LeftButton, {}, QPoint(avatar->width() / 2, avatar->height() / 2));
        // The message arrives some time after the click. On failure the visible texts are printed,
        // which helps because the match includes typographic apostrophes and French quotes.
        QTRY_VERIFY2(harness.shows("L’image « rose.jpg » n’a pas pu être lue : le fichier a été déplacé"),
            qPrintable(harness.visibleTexts().join(" | ")));
        QCOMPARE(dialogs.openedCount(), 1);
        QVERIFY(!avatar->hasPhoto());
        // The read fails before any upload, so the server must not have been contacted at all.
        QCOMPARE(t.server.requestCount(), 0);
    }
};

QUARNET_TEST(TestCustomerPhotoAvatar)

} // namespace tst_customer_photo_avatar

#include "tst_customer_photo_avatar.moc"
