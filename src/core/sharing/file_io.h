#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Writes the bytes to the path on a worker, replacing any file of that name only once the whole content is
// on disk (a failed write leaves the previous file intact). Creates the folder when missing.
// Fails with a StateError naming the file.
QCoro::Task<void> writeFileReplacing(QString path, QByteArray bytes);

// Reads a whole file on a worker. Fails with a StateError naming the file.
QCoro::Task<QByteArray> readWholeFile(QString path);
