/*
 * Races a task against a clock timer through a shared state that settles once: the first to call
 * settle() fixes the answer and wakes the waiter.
 */
#include "core/time/bounded_wait.h"

#include <QCoroSignal>
#include <memory>

namespace {

// Holding the shared pointer keeps the state alive when the work outlasts the waiter.
QCoro::Task<> runInto(QCoro::Task<> work, std::shared_ptr<BoundedWaitState> state)
{
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state->settled)
        state->failure = failure;
    state->settle(true);
}

} // namespace

void BoundedWaitState::settle(bool completed)
{
    if (settled)
        return;
    settled = true;
    inTime = completed;
    // Emitted last, since the waiter may resume inside this call and read both flags.
    emit settledChanged();
}

QCoro::Task<bool> waitAtMost(QCoro::Task<> work, int ms, Clock& clock)
{
    auto state = std::make_shared<BoundedWaitState>();
    ClockTimer* timer = clock.createTimer(state.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, state.get(), [raw = state.get()] { raw->settle(false); });
    timer->start(ms);
    runInto(std::move(work), state);
    // Work that ended without suspending has already emitted the signal; awaiting it now would
    // never resume.
    if (!state->settled)
        co_await qCoro(state.get(), &BoundedWaitState::settledChanged);
    timer->stop();
    if (state->failure)
        std::rethrow_exception(state->failure);
    co_return state->inTime;
}

#include "moc_bounded_wait.cpp"
