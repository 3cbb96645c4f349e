/*
 * Each question records what it was asked, then goes through open, which counts it, keeps the
 * parent and runs the test's action, and only then answers.
 */
#include "fake_file_dialogs.h"

FakeFileDialogs::FakeFileDialogs()
{
    FileDialogs::setShared(this);
}

FakeFileDialogs::~FakeFileDialogs()
{
    FileDialogs::setShared(nullptr);
}

void FakeFileDialogs::open(QWidget* parent)
{
    ++m_openedCount;
    m_lastParent = parent;
    if (m_whileOpen)
        m_whileOpen();
}

QCoro::Task<QString> FakeFileDialogs::askSavePath(QWidget* parent, QString proposedName, QString mimeType)
{
    m_proposedName = proposedName;
    m_proposedMimeType = mimeType;
    open(parent);
    // Read after open, so the action run meanwhile can still change the answer.
    co_return QString(m_savePath);
}

QCoro::Task<QString> FakeFileDialogs::askImagePath(QWidget* parent)
{
    open(parent);
    co_return QString(m_imagePath);
}

QCoro::Task<bool> FakeFileDialogs::askPrinter(QWidget* parent, QPrinter* printer, int pageCount)
{
    m_printPageCount = pageCount;
    open(parent);
    // Without a set-up function the dialog counts as cancelled and the printer is not touched.
    co_return m_printSetUp ? m_printSetUp(*printer) : false;
}
