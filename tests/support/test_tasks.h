#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace test_tasks_detail {

template <typename T> struct Outcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr failure;
    QEventLoop* loop = nullptr;
};
template <> struct Outcome<void>
{
    bool done = false;
    std::exception_ptr failure;
    QEventLoop* loop = nullptr;
};

template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, Outcome<T>* outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

template <typename T> void run(QCoro::Task<T>&& task, Outcome<T>& outcome)
{
    drive<T>(std::move(task), &outcome);
    if (!outcome.done) {
        QEventLoop loop;
        outcome.loop = &loop;
        loop.exec();
        outcome.loop = nullptr;
    }
}

} // namespace test_tasks_detail

// Runs a task to its end on a nested event loop and returns its value (rethrowing its failure).
template <typename T> T await(QCoro::Task<T>&& task)
{
    test_tasks_detail::Outcome<T> outcome;
    test_tasks_detail::run<T>(std::move(task), outcome);
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs a task and returns its failure, or none when it succeeded.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T>&& task)
{
    test_tasks_detail::Outcome<T> outcome;
    test_tasks_detail::run<T>(std::move(task), outcome);
    return outcome.failure;
}

// The message of a failure that is a std::exception, for comparisons.
QString messageOf(const std::exception_ptr& failure);
