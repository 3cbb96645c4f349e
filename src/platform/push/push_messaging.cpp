/*
 * Answers push calls on a desktop by throwing StateError through unavailable(); token() and
 * deleteToken() do so only once initialize() has run, and before that complete quietly.
 */
#include "platform/push/push_messaging.h"

#include "platform/errors/app_errors.h"

namespace {

[[noreturn]] void unavailable()
{
    throw StateError(QStringLiteral("La messagerie push n'existe pas sur cet ordinateur."));
}

} // namespace

QCoro::Task<> DesktopPushMessaging::initialize()
{
    m_initialized = true;
    co_return;
}

QCoro::Task<> DesktopPushMessaging::requestPermission()
{
    unavailable();
    // Never reached, but it makes the function a coroutine, so the error travels in the task to
    // whoever awaits it.
    co_return;
}

QCoro::Task<std::optional<QString>> DesktopPushMessaging::token()
{
    if (!m_initialized)
        co_return std::nullopt;
    unavailable();
}

QCoro::Task<> DesktopPushMessaging::deleteToken()
{
    if (!m_initialized)
        co_return;
    unavailable();
}

QCoro::Task<std::optional<PushMessage>> DesktopPushMessaging::initialMessage()
{
    unavailable();
    co_return std::nullopt;
}

void DesktopPushMessaging::subscribeToMessages()
{
    unavailable();
}

void DesktopPushMessaging::subscribeToTokenRefresh()
{
    unavailable();
}

#include "moc_push_messaging.cpp"
