#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

// Thrown by a guarded await whose screen is gone. Deliberately not a std::exception: a screen catches
// std::exception (a refused request, a failed reading), never this, so nothing draws on the dead screen; the
// coroutine ends, every coroutine of the same screen awaiting it ends the same way, and the gesture's coroutine,
// which nobody awaits, drops it.
class ScreenGone final
{
};

// The one way a screen's coroutine awaits: taken once on the screen (or on the widget the coroutine belongs to)
// where the coroutine starts, it resumes the coroutine after each await only while that screen exists.
//
//     const ScreenGuard guard(this);
//     auto reading = repository.read(id);
//     const Record record = co_await guard(reading);
//
// The awaited task is a named local: the awaiter holds references only, so it costs nothing to destroy and GCC 12's
// double destruction of a co_await expression's temporaries cannot reach it. Each await costs a null test.
class ScreenGuard
{
public:
    explicit ScreenGuard(const QObject* screen) : m_screen(const_cast<QObject*>(screen)) { }
    ScreenGuard(const ScreenGuard&) = delete;
    ScreenGuard& operator=(const ScreenGuard&) = delete;

    // For a check after a synchronous call that may delete the screen (a callback it was given), or after work
    // awaited without the guard because it must go on once the screen is gone (a record, then its follow-up).
    bool alive() const { return !m_screen.isNull(); }

    template <typename T> class Awaiter
    {
    public:
        Awaiter(const ScreenGuard& guard, const QCoro::Task<T>& task)
            : m_guard(guard), m_awaiter(task.operator co_await())
        {
        }
        bool await_ready() const noexcept { return m_awaiter.await_ready(); }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_awaiter.await_suspend(awaiting); }
        T await_resume()
        {
            if (m_guard.m_screen.isNull())
                throw ScreenGone();
            return m_awaiter.await_resume();
        }

    private:
        const ScreenGuard& m_guard;
        decltype(std::declval<const QCoro::Task<T>&>().operator co_await()) m_awaiter;
    };

    template <typename T> Awaiter<T> operator()(QCoro::Task<T>& task) const { return Awaiter<T>(*this, task); }
    // A task made inside the co_await expression is a temporary of it: name it first.
    template <typename T> Awaiter<T> operator()(QCoro::Task<T>&& task) const = delete;

private:
    QPointer<QObject> m_screen;
};
