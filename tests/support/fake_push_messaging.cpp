/*
 * Answers come from fields the test sets, and calls leave flags behind for it to check.
 */
#include "fake_push_messaging.h"

#include "core/time/clock.h"

QCoro::Task<> FakePushMessaging::initialize()
{
    initialized = true;
    co_return;
}

QCoro::Task<std::optional<QString>> FakePushMessaging::token()
{
    if (tokenDelayMs > 0)
        co_await Clock::system().sleep(tokenDelayMs);
    // `initialized` is read after the delay, so an initialize call made during the wait counts.
    co_return initialized ? std::optional<QString>(currentToken) : std::nullopt;
}

QCoro::Task<> FakePushMessaging::deleteToken()
{
    tokenDeleted = true;
    co_return;
}

QCoro::Task<std::optional<PushMessage>> FakePushMessaging::initialMessage()
{
    // Handed over once: a second call gives nothing.
    co_return std::exchange(startupMessage, std::nullopt);
}

#include "moc_fake_push_messaging.cpp"
