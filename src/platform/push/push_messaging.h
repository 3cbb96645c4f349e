#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A push message: its data map (string values) and its notification's title and body, when it has them.
struct PushMessage
{
    QVariantMap data;
    QString title;
    QString body;
};

// The platform's push-messaging service: device token, token refreshes, foreground and opened messages.
class PushMessaging : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> requestPermission() = 0;
    // None when push messaging was not initialised in this run.
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    // Forgets the token on the device; nothing when push messaging was not initialised.
    virtual QCoro::Task<> deleteToken() = 0;
    // The message whose notification started the application, if any.
    virtual QCoro::Task<std::optional<PushMessage>> initialMessage() = 0;
    // Subscribing may fail where the platform has no push messaging.
    virtual void subscribeToMessages() = 0;
    virtual void subscribeToTokenRefresh() = 0;
    virtual void unsubscribeFromTokenRefresh() = 0;

signals:
    void messageOpened(const PushMessage& message);
    void foregroundMessage(const PushMessage& message);
    void tokenRefreshed(const QString& token);
};

// The desktop has no push service: initialisation succeeds, every messaging call then fails.
class DesktopPushMessaging : public PushMessaging
{
    Q_OBJECT
public:
    using PushMessaging::PushMessaging;

    QCoro::Task<> initialize() override;
    QCoro::Task<> requestPermission() override;
    QCoro::Task<std::optional<QString>> token() override;
    QCoro::Task<> deleteToken() override;
    QCoro::Task<std::optional<PushMessage>> initialMessage() override;
    void subscribeToMessages() override;
    void subscribeToTokenRefresh() override;
    void unsubscribeFromTokenRefresh() override { }

private:
    bool m_initialized = false;
};
