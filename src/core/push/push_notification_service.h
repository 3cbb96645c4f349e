#pragma once

#include "core/providers/provider_container.h"
#include "core/async/latest_request.h"
#include "platform/push/push_messaging.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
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
    LatestRequest m_generation;
};

// Where received messages go; the application's wiring fills these in when it starts.
struct PushRoutes
{
    PushNotificationService::OpenedRoute opened;
    PushNotificationService::ForegroundRoute foreground;
};

extern const Provider<PushRoutes> pushRoutesProvider;
// The platform's push messaging (none on the desktop: every call fails).
extern const Provider<PushMessaging> pushMessagingProvider;
extern const Provider<PushNotificationService> pushNotificationServiceProvider;
