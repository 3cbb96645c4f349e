#pragma once

#include <QStandardPaths>

#include <QCoroTask>
#include <QString>

class QFileDialog;
class QPrinter;
class QWidget;

// Qt's file chooser titled `title`, its sizes and dates written in French whatever the machine's locale.
// Qt's own chooser, in French, opening in `start` (the user's home when that folder does not exist), at a size
// where every column reads whole.
QFileDialog* newFileDialog(
    QWidget* parent, const QString& title, QStandardPaths::StandardLocation start = QStandardPaths::HomeLocation);

// Opens `dialog` and answers the file the user chose, empty when cancelled or when the dialog went away with its
// screen; the dialog is deleted once answered. Every chooser is awaited through this: a dialog deleted on close
// would never deliver its `finished` to a coroutine awaiting the signal itself.
QCoro::Task<QString> chosenPath(QFileDialog* dialog);

// The system's save-as, file-open and print dialogs, behind one small interface so that tests answer them.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The path the user chose to save to, proposing `proposedName` (extension included); empty when cancelled.
    virtual QCoro::Task<QString> askSavePath(QWidget* parent, QString proposedName, QString mimeType) = 0;
    // The picture file the user chose; empty when cancelled.
    virtual QCoro::Task<QString> askImagePath(QWidget* parent) = 0;
    // Lets the user set up `printer` for a document of `pageCount` pages; false when cancelled.
    virtual QCoro::Task<bool> askPrinter(QWidget* parent, QPrinter* printer, int pageCount) = 0;

    // The dialogs of the process; tests install their own with setShared.
    static FileDialogs& shared();
    static void setShared(FileDialogs* dialogs);
};

// The real dialogs: QFileDialog and QPrintDialog, shown window-modal without blocking the event loop.
class QtFileDialogs : public FileDialogs
{
public:
    QCoro::Task<QString> askSavePath(QWidget* parent, QString proposedName, QString mimeType) override;
    QCoro::Task<QString> askImagePath(QWidget* parent) override;
    QCoro::Task<bool> askPrinter(QWidget* parent, QPrinter* printer, int pageCount) override;
};
