#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace pdf {

// The information dictionary that every document of the application carries.
struct DocumentInfo
{
    QString title;
    std::optional<QString> author;
    QDateTime creationDate;
};

// The PDF with its information replaced, written as an incremental update at the end of the file
// (the Qt writer sets no author and dates the document when it is written, not when it is created).
QByteArray withDocumentInfo(const QByteArray& pdf, const DocumentInfo& info);

} // namespace pdf
