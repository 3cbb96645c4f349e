/*
 * Asks the user for a save path, an image or a printer without blocking the event loop. Each
 * request builds a dialog, awaits resultOfFileDialogs() and schedules the dialog's deletion, while
 * a QPointer covers the case where its parent destroyed it first. File choosers share
 * newFileDialog() for their look and chosenPath() for their answer, where an empty path means that
 * nothing was chosen. Callers get the dialogs through FileDialogs::shared(), which setShared() can
 * redirect.
 */
#include "shared/sharing/file_dialogs.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QStandardPaths>
#include <QTreeView>
#include <memory>

namespace {

FileDialogs* g_installed = nullptr;

// Opens the dialog and completes with its result once closed; a dialog destroyed before that (its screen
// closed) counts as cancelled.
QCoro::Task<int> resultOfFileDialogs(QDialog* dialog)
{
    // Shared by both handlers below, so it lives as long as either of them can still be called.
    auto promise = std::make_shared<QPromise<int>>();
    QFuture<int> future = promise->future();
    promise->start();
    auto settle = [promise](int result) {
        // A dialog that finishes normally is destroyed later and comes here twice; only the first
        // result counts.
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    // By the time destroyed is emitted the QDialog part is gone, so the handler touches nothing
    // but the promise.
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await future;
}

// The columns Qt's file model writes in the machine's locale, written again in the application's.
class FrenchFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // Only the displayed text is rewritten; the other roles, and any model that is not a file
        // system model, pass through unchanged.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            // Counts in units of 1024 bytes: 1536 bytes show as 1.50 of the next unit, with the
            // locale's decimal separator.
            return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
        case 3:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

QString imageNameFilter()
{
    QStringList patterns;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray& format : formats)
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    // Gives a filter such as "Images (*.png *.jpg)", following the formats Qt can read on this
    // machine.
    return QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

// Takes charge of the dialog: reads its selection, then schedules its deletion.
QCoro::Task<QString> chosenPath(QFileDialog* dialog)
{
    const QPointer<QFileDialog> guard(dialog);
    const int result = co_await resultOfFileDialogs(dialog);
    if (!guard)
        co_return QString();
    const QStringList chosen = guard->selectedFiles();
    guard->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return QString();
    co_return chosen.constFirst();
}

QFileDialog* newFileDialog(QWidget* parent, const QString& title, QStandardPaths::StandardLocation start)
{
    auto* dialog = new QFileDialog(parent, title);
    // Only Qt's own chooser shows through a model of ours; a desktop's chooser speaks its desktop's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new FrenchFileColumns(dialog));
    // Never the program's own folder: the one asked for, else the user's home.
    const QString folder = QStandardPaths::writableLocation(start);
    // The emptiness test matters: QDir takes an empty path for the current directory, which would
    // pass exists().
    dialog->setDirectory(QDir(folder).exists() && !folder.isEmpty() ? folder : QDir::homePath());
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(900, 560);
    // Without a view of that name, the dialog keeps its default columns.
    if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // The name takes the room left; size, kind and date read whole.
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < 4; ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return dialog;
}

FileDialogs& FileDialogs::shared()
{
    if (g_installed)
        return *g_installed;
    static QtFileDialogs dialogs;
    return dialogs;
}

// The pointer is not owned: the object must outlive its use here, and null brings back the Qt
// dialogs.
void FileDialogs::setShared(FileDialogs* dialogs)
{
    g_installed = dialogs;
}

QCoro::Task<QString> QtFileDialogs::askSavePath(QWidget* parent, QString proposedName, QString mimeType)
{
    auto* dialog = newFileDialog(parent, QStringLiteral("Enregistrer le fichier"), QStandardPaths::DocumentsLocation);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // An unknown type sets no filter.
    if (QMimeDatabase().mimeTypeForName(mimeType).isValid())
        dialog->setMimeTypeFilters({ mimeType });
    // Completes a name typed without an extension: if "facture.pdf" was proposed, "mars" becomes
    // "mars.pdf".
    const QString suffix = QFileInfo(proposedName).suffix();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    dialog->selectFile(proposedName);
    co_return co_await chosenPath(dialog);
}

QCoro::Task<QString> QtFileDialogs::askImagePath(QWidget* parent)
{
    auto* dialog = newFileDialog(parent, QStringLiteral("Choisir une image"), QStandardPaths::PicturesLocation);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(imageNameFilter());
    co_return co_await chosenPath(dialog);
}

// The dialog works on the caller's printer, which must stay alive until the task completes.
QCoro::Task<bool> QtFileDialogs::askPrinter(QWidget* parent, QPrinter* printer, int pageCount)
{
    auto* dialog = new QPrintDialog(printer, parent);
    // Keeps the range valid when there are no pages: a count of 0 gives 1 to 1.
    dialog->setMinMax(1, std::max(pageCount, 1));
    const QPointer<QPrintDialog> guard(dialog);
    const int result = co_await resultOfFileDialogs(dialog);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}
