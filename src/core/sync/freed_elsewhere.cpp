#include "core/sync/freed_elsewhere.h"

#include <QThread>
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kWaitForThePoolMs = 500;
constexpr int kLookMs = 5;

// Calls while a trim is queued or running ask for one more after it, not one each.
std::atomic<bool> g_trimming { false };
std::atomic<bool> g_again { false };

} // namespace

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    g_again = true;
    if (g_trimming.exchange(true))
        return;
    // Soon rather than later: a screen opened next (the counter again after a sale) would otherwise take new
    // pages beside the ones the last one freed.
    freed_elsewhere_detail::onPool([] {
        // What the screen held is let go of on the pool too (makeFreedElsewhere): trimmed once that is done, or
        // after a while if other work keeps the pool busy.
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int waited = 0; waited < kWaitForThePoolMs && pool->activeThreadCount() > 1; waited += kLookMs)
            QThread::msleep(kLookMs);
        do {
            g_again = false;
            malloc_trim(0);
            g_trimming = false;
        } while (g_again && !g_trimming.exchange(true));
    });
#endif
}
