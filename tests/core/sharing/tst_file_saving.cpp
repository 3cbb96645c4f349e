/*
 * Checks that a PDF is written to the downloads folder under the given name and that the message
 * shown afterwards tells the place. The folder belongs to a temporary home entered before the
 * first test and is removed after each one, so a save must be able to create it and no test sees
 * another's files. The message tests work on path text alone and need no file.
 */
#include "core/sharing/file_saving.h"
#include "file_bytes.h"
#include "platform/errors/app_errors.h"
#include "temporary_home.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

namespace tst_file_saving {

class TestFileSaving : public QObject
{
    Q_OBJECT

private:
    TemporaryHome m_home;
    QString downloads() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

private slots:
    void initTestCase()
    {
        // The user's folders live in a temporary home for the run.
        QVERIFY(m_home.enter());
        // Guards the cleanup below, which deletes this folder with its contents: a failure here
        // stops the run before any test function starts.
        QVERIFY(downloads().startsWith(m_home.path()));
    }

    // Qt Test calls this after each data row too, which is why the rows with outside names can
    // each expect a single file.
    void cleanup() { QDir(downloads()).removeRecursively(); }

    void writesIntoTheDownloadsFolderReplacingASameNamedFile()
    {
        const QString first = await(sharePdfBytes("%PDF-premier", QStringLiteral("ticket-VNT-12.pdf"), {}));
        const QString second = await(sharePdfBytes("%PDF-second", QStringLiteral("ticket-VNT-12.pdf"), {}));

        QCOMPARE(first, QDir::toNativeSeparators(downloads() + QStringLiteral("/ticket-VNT-12.pdf")));
        QCOMPARE(second, first);
        QCOMPARE(fileBytes(second), QByteArray("%PDF-second"));
        // The single entry shows that the second save replaced the file instead of adding a
        // renamed copy.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files), QStringList { QStringLiteral("ticket-VNT-12.pdf") });
    }

    void keepsOutsideNamesInsideTheFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("slash") << "commande-Ets A/B-17.pdf";
        QTest::newRow("climbing") << "../../facture.pdf";
        QTest::newRow("absolute") << "/tmp/facture.pdf";
    }
    void keepsOutsideNamesInsideTheFolder()
    {
        QFETCH(QString, fileName);
        const QString path = await(sharePdfBytes("%PDF", fileName, {}));

        const QFileInfo written(path);
        // The parent must be the folder itself, so a slash or ../ in the name may neither make a
        // subfolder nor reach another directory.
        QCOMPARE(written.absolutePath(), QFileInfo(downloads()).absoluteFilePath());
        QVERIFY(written.exists());
        QCOMPARE(QDir(downloads()).entryList(QDir::Files).size(), 1);
    }

    void aFolderThatCannotBeMadeFailsWithAMessage()
    {
        // A file stands where the downloads folder should be.
        QDir().mkpath(QFileInfo(downloads()).absolutePath());
        // The path is free for a plain file because cleanup removes the folder after each test.
        QFile blocker(downloads());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const std::exception_ptr failure = failureOf(sharePdfBytes("%PDF", QStringLiteral("bilan.pdf"), {}));
        QCOMPARE(messageOf(failure), QStringLiteral("Le fichier « bilan.pdf » n'a pas pu être enregistré."));
        // The cleanup removes a directory, not a plain file standing at its path, so the blocker
        // is removed here.
        QFile::remove(downloads());
    }

    void tellsWhereTheFileWent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("backslashes") << "C:\\Users\\awa\\Downloads\\ticket.pdf"
                                     << "Enregistré dans C:\\Users\\awa\\Downloads\nticket.pdf";
        QTest::newRow("slashes") << "/home/awa/Téléchargements/ticket.pdf"
                                 << "Enregistré dans /home/awa/Téléchargements\nticket.pdf";
        QTest::newRow("bare name") << "ticket.pdf"
                                   << "Enregistré : ticket.pdf";
        // With the separator at the very start there is no folder text before it, so the path is
        // shown whole, as for a bare name.
        QTest::newRow("separator first") << "/ticket.pdf"
                                         << "Enregistré : /ticket.pdf";
        // The cut falls at the last backslash; the slash stays inside the folder part, C:\a/b.
        QTest::newRow("backslash wins over slash") << "C:\\a/b\\ticket.pdf"
                                                   << "Enregistré dans C:\\a/b\nticket.pdf";
    }
    void tellsWhereTheFileWent()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QCOMPARE(messageEnregistrement(path), message);
    }
};

QUARNET_GUILESS_TEST(TestFileSaving)

} // namespace tst_file_saving

#include "tst_file_saving.moc"
