#pragma once

#include "shared/sharing/file_dialogs.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// Dialogs answered by the test; installed as the process's dialogs while it lives. Every dialog is cancelled
// unless the test gives an answer.
class FakeFileDialogs : public FileDialogs
{
public:
    FakeFileDialogs();
    ~FakeFileDialogs() override;

    void answerSaveWith(const QString& path) { m_savePath = path; }
    void answerImageWith(const QString& path) { m_imagePath = path; }
    // Sets up the printer as the user would (e.g. a PDF file as output) and answers whether they printed.
    void answerPrintWith(std::function<bool(QPrinter&)> setUp) { m_printSetUp = std::move(setUp); }
    // Runs while a dialog is open, before it answers (e.g. the screen closing meanwhile).
    void whileOpen(std::function<void()> action) { m_whileOpen = std::move(action); }

    int openedCount() const { return m_openedCount; }
    QString proposedName() const { return m_proposedName; }
    QString proposedMimeType() const { return m_proposedMimeType; }
    int printPageCount() const { return m_printPageCount; }
    QWidget* lastParent() const { return m_lastParent; }

    QCoro::Task<QString> askSavePath(QWidget* parent, QString proposedName, QString mimeType) override;
    QCoro::Task<QString> askImagePath(QWidget* parent) override;
    QCoro::Task<bool> askPrinter(QWidget* parent, QPrinter* printer, int pageCount) override;

private:
    void open(QWidget* parent);

    QString m_savePath;
    QString m_imagePath;
    std::function<bool(QPrinter&)> m_printSetUp;
    std::function<void()> m_whileOpen;
    int m_openedCount = 0;
    QString m_proposedName;
    QString m_proposedMimeType;
    int m_printPageCount = 0;
    QPointer<QWidget> m_lastParent;
};
