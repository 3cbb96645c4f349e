#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Writes a generated document into the user's downloads folder (the documents folder when the platform has
// none) under `fileName`, made safe first, replacing any file of that name; answers the full path, with the
// platform's own separators. `subject` and `mimeType` serve platforms with a share sheet; unused here.
// Fails with a StateError when there is no folder or the write fails.
QCoro::Task<QString> sharePdfBytes(
    QByteArray bytes, QString fileName, QString subject, QString mimeType = QStringLiteral("application/pdf"));

// The text that tells the user where a saved file went.
QString messageEnregistrement(const QString& path);
