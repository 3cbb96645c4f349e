#pragma once

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace freed_elsewhere_detail {

template <typename T> void destroy(T* held)
{
    QThreadPool* pool = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr;
    if (pool)
        pool->start([held] { delete held; });
    else
        delete held;
}

} // namespace freed_elsewhere_detail

// A large value shared between threads whose destruction takes time (a whole catalogue, its code index):
// whoever lets go of it last, the interface thread included, it is destroyed on a pool thread.
template <typename T, typename... Args> std::shared_ptr<T> makeFreedElsewhere(Args&&... args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &freed_elsewhere_detail::destroy<T>);
}
