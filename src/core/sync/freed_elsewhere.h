#pragma once

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace freed_elsewhere_detail {

// Runs `work` on a pool thread, or here once the application is gone.
template <typename Work> void onPool(Work work)
{
    QThreadPool* pool = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr;
    if (pool)
        pool->start(std::move(work));
    else
        work();
}

template <typename T> void destroy(T* held)
{
    onPool([held] { delete held; });
}

} // namespace freed_elsewhere_detail

// A large value shared between threads whose destruction takes time (a whole catalogue, its code index):
// whoever lets go of it last, the interface thread included, it is destroyed on a pool thread.
template <typename T, typename... Args> std::shared_ptr<T> makeFreedElsewhere(Args&&... args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &freed_elsewhere_detail::destroy<T>);
}

// Lets go of `held` (implicitly shared lists, say) on a pool thread: freed there when it held the last copy.
template <typename T> void releaseElsewhere(T held)
{
    freed_elsewhere_detail::onPool([held = std::move(held)]() mutable { held = T(); });
}
