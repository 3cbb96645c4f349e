#pragma once

#include <QByteArray>
#include <QFile>

// A line of /proc/self/status in megabytes ("VmRSS:", the memory resident now; "VmHWM:", its peak).
inline double statusMegabytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}
