/*
 * Drives the real Qt file and print dialogs, with code standing in for the user. A case either
 * arms an action with whenOpen before it awaits the answer, or starts the request, waits for the
 * dialog to show, inspects it, closes it and only then awaits. The checks cover the paths
 * answered, the folder and column widths a chooser opens with, and the language of its texts,
 * which are gathered from the widgets and searched for English words.
 */
#include "core/formatting/french_qt_texts.h"
#include "shared/sharing/file_dialogs.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace tst_file_dialogs {

namespace {

// Acts on the first open dialog of that kind as soon as the event loop runs.
template <typename Dialog> void whenOpen(std::function<void(Dialog*)> act)
{
    // Must be called before the dialog is asked for: the timer fires once, when the event loop
    // next runs, which is while the test awaits its answer. The action is copied into the timer,
    // but what it captures by reference must live until then.
    QTimer::singleShot(0, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        // There is no second try: a dialog that shows after this point gets no answer from here.
        qWarning("no dialog open");
    });
}

template <typename Dialog> Dialog* openDialog()
{
    // Looks once and does not wait, so callers repeat it inside QTRY_VERIFY until the dialog is
    // visible. Hidden dialogs of the same kind are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Every text a dialog shows: its title, buttons and tips, labels, boxes, tabs, lists and the cells and headers
// of its views.
QStringList textsOf(QWidget* dialog)
{
    QStringList texts { dialog->windowTitle() };
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    for (auto* box : dialog->findChildren<QGroupBox*>())
        texts << box->title();
    for (auto* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    for (auto* combo : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        // A view may have no model yet, and then it has no cell to read.
        if (!model)
            continue;
        // Rows and columns are counted under the view's root, the folder on display. Counting from
        // the model's own top would read other entries than those the user sees.
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            texts << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                texts << model->index(row, column, view->rootIndex()).data().toString();
        }
    }
    return texts;
}

// English words Qt's dialogs write when a text of theirs is not translated or follows the machine's locale.
const QRegularExpression englishWord(QStringLiteral(
    "\\b(Folder|File|Files|Name|Size|Modified|Open|Save|Cancel|Look|Back|Forward|Detail|List|Computer|Drive|Print|"
    "Properties|Preview|Color|Grayscale|Collate|Reverse|Current|Selection|Off|Double|Sided|Long|Short|side|binding|"
    "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Mon|Tue|Wed|Thu|Fri|Sat|Sun|AM|PM|KB|KiB|bytes)\\b"));

QStringList englishIn(const QStringList& texts)
{
    // Keeps the whole text and not just the word that matched, so a failure message shows which
    // label is at fault. The match is case-sensitive and on whole words: "Files" is found,
    // "Profile" is not.
    QStringList found;
    for (const QString& text : texts)
        if (englishWord.match(text).hasMatch())
            found << text;
    return found;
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
            // Read before the selection is changed below, so it holds the name the dialog opened
            // with. value(0) gives an empty string if nothing is selected, and the comparison then
            // fails without a crash.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->setDirectory(folder.path());
            dialog->selectFile(QStringLiteral("rayon-boissons")); // the user drops the extension
            // QFileDialog declares accept() protected while QDialog has it public. The cast only
            // opens access: the call is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept(); // as the user's click does
        });

        const QString chosen = await(
            m_dialogs.askSavePath(&screen, QStringLiteral("etiquettes.pdf"), QStringLiteral("application/pdf")));

        QCOMPARE(proposed, QStringLiteral("etiquettes.pdf"));
        // The extension the user left out is back: "rayon-boissons" is answered as
        // "rayon-boissons.pdf".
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
        // On the heap because the screen is deleted while its dialog is open. The request must
        // still finish, with the same empty path as a cancel.
        auto* screen = new QWidget;
        whenOpen<QFileDialog>([screen](QFileDialog*) { delete screen; });
        QCOMPARE(await(m_dialogs.askImagePath(screen)), QString());
    }

    void theOpenDialogAnswersTheChosenPicture()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("logo.png"));
        QImage(4, 4, QImage::Format_RGB32).save(path);
        QWidget screen;
        whenOpen<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(folder.path());
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept(); // as the user's click does
        });
        QCOMPARE(await(m_dialogs.askImagePath(&screen)), path);
    }

    // A chooser opens in the folder it is for (the user's pictures), else in the user's home, never in the
    // program's own folder; its columns read whole, the date's included.
    void theChooserOpensInTheUsersFoldersWithItsColumnsWhole()
    {
        QTemporaryDir home;
        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // A failed QVERIFY returns from the function at once, so the home is put back by a guard
        // and not by a last line that might not be reached. The same holds for the current folder
        // below.
        const auto restore = qScopeGuard([previousHome] { qputenv("HOME", previousHome); });
        QTemporaryDir program;
        const QString before = QDir::currentPath();
        // The current folder differs from the home, so a chooser that opened in the program's
        // folder would fail the comparison below.
        QDir::setCurrent(program.path());
        const auto back = qScopeGuard([before] { QDir::setCurrent(before); });
        QFile picture(QDir(home.path()).filePath(QStringLiteral("photo.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray(12800, 'x'));
        picture.close();

        QWidget screen;
        // Started but not awaited yet: the test has to look at the dialog while it is open, and
        // awaits the answer after rejecting it.
        auto choosing = m_dialogs.askImagePath(&screen); // no Pictures folder in that home: the home itself
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = openDialog<QFileDialog>()));
        // Canonical paths, because the temporary folder may be reached through a symbolic link and
        // have two spellings.
        QCOMPARE(QDir(chooser->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
        auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view && view->isVisible());
        // The file model reads the folder in the background, so its first row may come a moment
        // after the dialog shows.
        QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= 1);
        // Columns of Qt's file model: 0 name, 1 size, 2 type, 3 date.
        const int date = 3;
        const QString shown = view->model()->index(0, date, view->rootIndex()).data().toString();
        QVERIFY(!shown.isEmpty());
        QTRY_VERIFY(view->columnWidth(date) >= view->fontMetrics().horizontalAdvance(shown));
        // The column's right edge lies inside the viewport, so the date is read without scrolling
        // sideways.
        QVERIFY(view->header()->sectionViewportPosition(date) + view->columnWidth(date) <= view->viewport()->width());
        chooser->reject();
        QCOMPARE(await(std::move(choosing)), QString());
    }

    void theChoosersSpeakFrenchOnAnyMachine()
    {
        // On a French machine the system's own locale could give French dates and sizes, and the
        // case would prove nothing.
        if (QLocale::system().language() == QLocale::French)
            QSKIP("meant for a machine whose own locale is not French (LANG=C.UTF-8, as CTest runs it)");
        FrenchQtTexts::install(*qApp); // as the application does when it starts

        QTemporaryDir folder;
        QDir(folder.path()).mkdir(QStringLiteral("Factures"));
        QFile picture(folder.filePath(QStringLiteral("photo.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray(12800, 'x'));
        picture.close();
        // Opened again to set the date once the bytes are written and the file closed, as a later
        // write would move the modification time.
        QVERIFY(picture.open(QIODevice::ReadWrite));
        QVERIFY(picture.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(9, 30)), QFileDevice::FileModificationTime));
        picture.close();
        QWidget screen;
        auto choosing = m_dialogs.askImagePath(&screen);
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = openDialog<QFileDialog>()));
        chooser->setDirectory(folder.path());
        chooser->setViewMode(QFileDialog::Detail);
        auto* view = chooser->findChild<QTreeView*>();
        QVERIFY(view);
        // The folder and the picture. Waiting for both matters, since the texts are gathered once,
        // just after.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        const QStringList texts = textsOf(chooser);
        QVERIFY2(englishIn(texts).isEmpty(), qPrintable(englishIn(texts).join(" | ")));
        QVERIFY2(texts.contains(QStringLiteral("Dossier")), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains(QStringLiteral("15/12/2026 09:30")), qPrintable(texts.join(" | ")));
        // 12800 bytes / 1024 = 12.5, shown with a decimal comma and two digits.
        QVERIFY2(texts.contains(QStringLiteral("12,50 ko")), qPrintable(texts.join(" | ")));
        chooser->reject();
        QCOMPARE(await(std::move(choosing)), QString());

        QPrinter printer;
        auto printing = m_dialogs.askPrinter(&screen, &printer, 3);
        QPrintDialog* print = nullptr;
        QTRY_VERIFY((print = openDialog<QPrintDialog>()));
        QVERIFY2(englishIn(textsOf(print)).isEmpty(), qPrintable(englishIn(textsOf(print)).join(" | ")));
        print->reject();
        QCOMPARE(await(std::move(printing)), false);
    }

    void cancellingThePrintDialogAnswersFalse()
    {
        QPrinter printer;
        whenOpen<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
        QCOMPARE(await(m_dialogs.askPrinter(nullptr, &printer, 3)), false);
    }
};

QUARNET_TEST(TestFileDialogs)

} // namespace tst_file_dialogs

#include "tst_file_dialogs.moc"
