/*
 * Does the blocking disk work on a worker thread and gives the result back to the awaiting
 * coroutine. writeNow and readNow report failure by their return value, and the two public
 * coroutines turn it into a StateError that shows the file's name without its folder.
 */
#include "core/sharing/file_io.h"

#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

namespace {

// Runs on the worker: answers whether the write succeeded.
bool writeNow(const QString& path, const QByteArray& bytes)
{
    // mkpath also succeeds when the folder already exists.
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure: cancelling drops the temporary file and leaves the
    // previous one in place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit(); // flushes to disk, then replaces the previous file
}

std::optional<QByteArray> readNow(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so only this check tells an empty file from
    // a failed read.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

QCoro::Task<void> writeFileReplacing(QString path, QByteArray bytes)
{
    // Futures are awaited from a local: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<bool> writing = QtConcurrent::run([path, bytes] { return writeNow(path, bytes); });
    const bool written = co_await writing;
    if (!written)
        throw StateError(
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré.").arg(QFileInfo(path).fileName()));
}

QCoro::Task<QByteArray> readWholeFile(QString path)
{
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path] { return readNow(path); });
    std::optional<QByteArray> bytes = co_await reading;
    // An empty file passes here, as empty bytes.
    if (!bytes)
        throw StateError(QStringLiteral("Le fichier « %1 » n'a pas pu être lu.").arg(QFileInfo(path).fileName()));
    co_return std::move(*bytes);
}
