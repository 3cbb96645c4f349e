/*
 * Keeps in public fields both what a test sets and what it checks afterwards. token gives a value
 * only once initialize has run, and subscribing is merely noted.
 */
#pragma once

#include "platform/push/push_messaging.h"

// Push messaging for tests: a token, an optional start-up message, optional slowness or failure.
class FakePushMessaging : public PushMessaging
{
    Q_OBJECT
public:
    using PushMessaging::PushMessaging;

    QCoro::Task<> initialize() override;
    QCoro::Task<> requestPermission() override { co_return; }
    QCoro::Task<std::optional<QString>> token() override;
    // Only sets tokenDeleted; token still returns currentToken afterwards.
    QCoro::Task<> deleteToken() override;
    QCoro::Task<std::optional<PushMessage>> initialMessage() override;
    // Counted rather than flagged, so a repeated subscription can be told from a single one.
    void subscribeToMessages() override { ++messageSubscriptions; }
    void subscribeToTokenRefresh() override { tokenRefreshSubscribed = true; }
    void unsubscribeFromTokenRefresh() override { tokenRefreshSubscribed = false; }

    // When this is empty, token answers nothing even once initialized.
    std::optional<QString> currentToken = QStringLiteral("push-token-1");
    std::optional<PushMessage> startupMessage;
    int tokenDelayMs = 0; // real time
    bool initialized = false;
    bool tokenDeleted = false;
    bool tokenRefreshSubscribed = false;
    int messageSubscriptions = 0;
};
