#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>

// How an awaited action ended: its failure, none when it went through. A struct, because a task cannot give
// an exception_ptr as its own value.
struct ActionOutcome
{
    std::exception_ptr failure;
};

// Awaits an action and tells how it ended.
template <typename T> QCoro::Task<ActionOutcome> failureOfAction(QCoro::Task<T> action)
{
    try {
        co_await std::move(action);
    } catch (...) {
        co_return ActionOutcome { std::current_exception() };
    }
    co_return ActionOutcome {};
}

// Awaits a reading that one can do without: none when it failed.
template <typename T> QCoro::Task<std::optional<T>> readOrNone(QCoro::Task<T> reading)
{
    try {
        co_return co_await std::move(reading);
    } catch (...) {
    }
    co_return std::nullopt;
}
