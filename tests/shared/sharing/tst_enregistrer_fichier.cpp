/*
 * Drives the save of bytes to a file through a fake dialog that records what it was asked and
 * gives a prepared answer. Without an answer the fake cancels; with a path the bytes go there, and
 * a failed write comes back as an exception whose text names the file.
 */
#include "fake_file_dialogs.h"
#include "shared/sharing/enregistrer_fichier.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_enregistrer_fichier {

class TestEnregistrerFichier : public QObject
{
    Q_OBJECT

private slots:
    void cancellingReturnsNoPathAndWritesNothing()
    {
        QTemporaryDir folder;
        FakeFileDialogs dialogs;
        QWidget screen;

        const std::optional<QString> saved = await(enregistrerFichier("%PDF", QStringLiteral("etiquettes-Ets A/B"),
            QStringLiteral("pdf"), QStringLiteral("application/pdf"), &screen));

        QVERIFY(!saved.has_value());
        QCOMPARE(dialogs.openedCount(), 1);
        QCOMPARE(dialogs.lastParent(), &screen);
        // The slash would read as a folder separator, so it becomes "_"; the extension given as
        // "pdf" gets its dot.
        QCOMPARE(dialogs.proposedName(), QStringLiteral("etiquettes-Ets A_B.pdf"));
        QCOMPARE(dialogs.proposedMimeType(), QStringLiteral("application/pdf"));
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void theChosenPathReceivesTheBytes()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("modele-import.xlsx"));
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        // Longer than the 10 new bytes: a write that did not truncate the file would leave the end
        // of this text and fail the last comparison.
        previous.write("ancien contenu, plus long que le nouveau");
        previous.close();
        FakeFileDialogs dialogs;
        dialogs.answerSaveWith(path);

        // The extension comes with its dot here, and the proposed name still holds only one.
        const std::optional<QString> saved
            = await(enregistrerFichier("PK-nouveau", QStringLiteral("modele-import"), QStringLiteral(".xlsx"),
                QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")));

        QCOMPARE(saved, std::optional<QString>(QDir::toNativeSeparators(path)));
        QCOMPARE(dialogs.proposedName(), QStringLiteral("modele-import.xlsx"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("PK-nouveau"));
    }

    void aWriteFailureReachesTheCaller()
    {
        QTemporaryDir folder;
        FakeFileDialogs dialogs;
        dialogs.answerSaveWith(folder.path()); // a folder, not a file

        const std::exception_ptr failure = failureOf(enregistrerFichier(
            "%PDF", QStringLiteral("rayon"), QStringLiteral("pdf"), QStringLiteral("application/pdf")));

        // Only the last part of the path is quoted in the message, not the folders above it.
        QCOMPARE(messageOf(failure),
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré.").arg(QFileInfo(folder.path()).fileName()));
    }
};

QUARNET_TEST(TestEnregistrerFichier)

} // namespace tst_enregistrer_fichier

#include "tst_enregistrer_fichier.moc"
