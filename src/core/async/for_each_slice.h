#pragma once

#include <QtConcurrent/QtConcurrentMap>
#include <QtGlobal>
#include <algorithm>
#include <vector>

// Runs work(begin, end) over [0, count) cut in slices of `perSlice`, on this thread and the global pool's, and
// returns once every slice is done; a single slice runs here, not worth waking threads for. The slices must not
// write what another one reads; slice k starts at k * perSlice.
template <typename Work> void forEachSlice(qsizetype count, qsizetype perSlice, Work work)
{
    if (count <= perSlice) {
        if (count > 0)
            work(qsizetype(0), count);
        return;
    }
    std::vector<qsizetype> starts(size_t((count + perSlice - 1) / perSlice));
    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = qsizetype(i) * perSlice;
    QtConcurrent::blockingMap(starts, [&](qsizetype begin) { work(begin, std::min(count, begin + perSlice)); });
}
