#pragma once

#include "platform/push/push_messaging.h"

#include <QObject>
#include <QVariantMap>
#include <QCoroTask>
#include <functional>

class ApiClient;
class Clock;

// Registers the device's push token after sign-in, routes incoming messages, and takes the token
// back on sign-out and session expiry. Never fails: problems are French debug lines.
class PushNotificationService : public QObject
{
    Q_OBJECT
public:
    using OpenedRoute = std::function<void(const QVariantMap& data)>;
    using ForegroundRoute = std::function<void(const QString& title, const QString& body, const QVariantMap& data)>;

    PushNotificationService(ApiClient& api, PushMessaging& messaging, Clock& clock, OpenedRoute onOpened,
                            ForegroundRoute onForeground, int unregisterBoundMs = 3000, QObject* parent = nullptr);

    QCoro::Task<> initializeAndRegister();
    QCoro::Task<> desinscrireCetAppareil();
    QCoro::Task<> oublierCeTelephoneSansSession();

private:
    QCoro::Task<> registerToken(QString token);
    QCoro::Task<> ecouterLesNotifications();
    QCoro::Task<> retirerEtOublier();
    QCoro::Task<> removeOnServer(QString token);
    QCoro::Task<> forgetOnDevice();
    QCoro::Task<> readAndForget();
    QCoro::Task<> unregister(bool withServer);

    ApiClient& m_api;
    PushMessaging& m_messaging;
    Clock& m_clock;
    OpenedRoute m_onOpened;
    ForegroundRoute m_onForeground;
    int m_boundMs;
    bool m_listeningToMessages = false;
    bool m_initialMessageSeen = false;
    bool m_tokenRefreshSubscribed = false;
    quint64 m_generation = 0;
};
