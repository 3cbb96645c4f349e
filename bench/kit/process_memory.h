#pragma once

#include <QByteArray>
#include <QFile>
#include <jemalloc/jemalloc.h>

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

// What the program's allocator holds freed goes back to the system now, rather than within its second: a
// measure of memory that follows cannot hide a growth in it.
inline void releaseFreedMemory()
{
    mallctl("arena." QT_STRINGIFY(MALLCTL_ARENAS_ALL) ".purge", nullptr, nullptr, nullptr, 0);
}
