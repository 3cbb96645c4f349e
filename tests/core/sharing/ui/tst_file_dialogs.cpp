/*
 * Drives the file and print dialogs of QtFileDialogs as a user would, and checks the answer each
 * one gives. A test first arms whenOpen(), then awaits the dialog call; the armed callback runs
 * inside that wait and accepts, rejects or destroys something. Arming has to come first, because
 * nothing after the await runs until the dialog has answered.
 */
#include "core/sharing/ui/file_dialogs.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace tst_file_dialogs {

namespace {

// Acts on the first open dialog of that kind as soon as the event loop runs.
template <typename Dialog> void whenOpen(std::function<void(Dialog*)> act)
{
    // A zero timer fires once control is back in the event loop, by which time the dialog should
    // be showing. The callback is captured by value because whenOpen() has returned by then.
    QTimer::singleShot(0, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The visibility check passes over dialogs that exist but are not shown.
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                act(dialog);
                // Stopping here is necessary as well as enough: the callback may delete widgets,
                // which would leave dangling pointers in the rest of the list.
                return;
            }
        }
        qWarning("no dialog open");
    });
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private:
    QtFileDialogs m_dialogs;

private slots:
    void theSaveDialogProposesTheNameAndAnswersTheChoice()
    {
        QTemporaryDir folder;
        QWidget screen;
        QString proposed;
        whenOpen<QFileDialog>([&](QFileDialog* dialog) {
            // Read before selectFile() below replaces the proposal. value(0) gives an empty string
            // if nothing is selected.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->setDirectory(folder.path());
            dialog->selectFile(QStringLiteral("rayon-boissons")); // the user drops the extension
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // possible, and as the method is virtual, QFileDialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept(); // as the user's click does
        });

        const QString chosen = await(
            m_dialogs.askSavePath(&screen, QStringLiteral("etiquettes.pdf"), QStringLiteral("application/pdf")));

        QCOMPARE(proposed, QStringLiteral("etiquettes.pdf"));
        QCOMPARE(chosen, folder.filePath(QStringLiteral("rayon-boissons.pdf")));
    }

    void cancellingTheSaveDialogAnswersNoPath()
    {
        QWidget screen;
        whenOpen<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        QCOMPARE(await(m_dialogs.askSavePath(&screen, QStringLiteral("a.pdf"), QStringLiteral("application/pdf"))),
            QString());
    }

    void aDialogWhoseScreenClosesAnswersNoPath()
    {
        // Allocated with new because the callback deletes it during the wait; a local widget would
        // be destroyed a second time at the end of the test.
        auto* screen = new QWidget;
        whenOpen<QFileDialog>([screen](QFileDialog*) { delete screen; });
        QCOMPARE(await(m_dialogs.askImagePath(screen)), QString());
    }

    void theOpenDialogAnswersTheChosenPicture()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("logo.png"));
        // The picture is really written to the folder, so the dialog has an existing file to
        // select.
        QImage(4, 4, QImage::Format_RGB32).save(path);
        QWidget screen;
        whenOpen<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(folder.path());
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept(); // as the user's click does
        });
        QCOMPARE(await(m_dialogs.askImagePath(&screen)), path);
    }

    void cancellingThePrintDialogAnswersFalse()
    {
        QPrinter printer;
        whenOpen<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
        QCOMPARE(await(m_dialogs.askPrinter(nullptr, &printer, 3)), false);
    }
};

// Widgets need a QApplication, so this class does not use the guiless registration.
QUARNET_TEST(TestFileDialogs)

} // namespace tst_file_dialogs

#include "tst_file_dialogs.moc"
