/*
 * Chooses a folder, makes the name fit for it, hands the bytes to writeFileReplacing and returns
 * the path. messageEnregistrement then words that path for the user.
 */
#include "core/sharing/file_saving.h"

#include "core/sharing/file_io.h"
#include "core/sharing/safe_file_name.h"
#include "platform/errors/app_errors.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// An empty result means the platform offers neither folder.
QString savingFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

QCoro::Task<QString> sharePdfBytes(QByteArray bytes, QString fileName, QString subject, QString mimeType)
{
    Q_UNUSED(subject);
    Q_UNUSED(mimeType);
    const QString folder = savingFolder();
    if (folder.isEmpty())
        throw StateError(QStringLiteral("Aucun dossier de téléchargements ni de documents n'est disponible."));
    // The name is cleaned before joining, so a separator in it cannot lead out of the folder.
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(safeFileName(fileName)));
    co_await writeFileReplacing(path, bytes);
    co_return path;
}

// "C:\Docs\a.pdf" gives "Enregistré dans C:\Docs", a line break, then "a.pdf". With no separator,
// or only a leading one as in "/a.pdf", the whole path goes on one line.
QString messageEnregistrement(const QString& path)
{
    const QChar separator = path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    const qsizetype last = path.lastIndexOf(separator);
    if (last >= 1)
        return QStringLiteral("Enregistré dans ") + path.left(last) + QLatin1Char('\n') + path.mid(last + 1);
    return QStringLiteral("Enregistré : ") + path;
}
