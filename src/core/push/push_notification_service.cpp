/*
 * Registers the device's push token with the server, hands incoming messages to two callbacks, and
 * withdraws the token again. initializeAndRegister starts the messaging, subscribes to messages,
 * asks for permission, then posts the token; unregister undoes the token part within a time bound.
 * Both share m_generation: unregister outdates it, so a registration still waiting for its token
 * stops before posting. m_tokenRefreshSubscribed likewise decides whether a refreshed token is
 * posted. The providers at the end build the service from the container.
 */
#include "core/push/push_notification_service.h"

#include "core/local_db/database_error.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/time/bounded_wait.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// Runs `work`, logging its failure with `prefix` instead of passing it on.
QCoro::Task<> sansErreur(QCoro::Task<> work, QString prefix)
{
    // The task and the prefix are taken by value, so they live in the coroutine's frame for as
    // long as it is suspended.
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << prefix + texteDeJournal(failure);
}

} // namespace

PushNotificationService::PushNotificationService(ApiClient& api, PushMessaging& messaging, Clock& clock,
    OpenedRoute onOpened, ForegroundRoute onForeground, int unregisterBoundMs, QObject* parent)
    : QObject(parent),
      m_api(api),
      m_messaging(messaging),
      m_clock(clock),
      m_onOpened(std::move(onOpened)),
      m_onForeground(std::move(onForeground)),
      m_boundMs(unregisterBoundMs)
{
    // The route is tested on each message because calling an empty std::function throws.
    connect(&m_messaging, &PushMessaging::messageOpened, this, [this](const PushMessage& m) {
        if (m_onOpened)
            m_onOpened(m.data);
    });
    connect(&m_messaging, &PushMessaging::foregroundMessage, this, [this](const PushMessage& m) {
        if (m_onForeground)
            m_onForeground(m.title, m.body, m.data);
    });
    // This connection lasts as long as the service, so the flag does the gating: a refresh
    // signalled after unregister posts nothing. The returned task is dropped, which is acceptable
    // because registerToken catches its own failures.
    connect(&m_messaging, &PushMessaging::tokenRefreshed, this, [this](const QString& token) {
        if (m_tokenRefreshSubscribed)
            registerToken(token);
    });
}

QCoro::Task<> PushNotificationService::initializeAndRegister()
{
    // Read before the first wait, so that an unregister during the waits below is noticed.
    const quint64 generation = m_generation.current();
    std::exception_ptr failure;
    try {
        co_await m_messaging.initialize();
        // Done before the permission and the token are asked for, so messages are already routed
        // if either of those fails.
        co_await ecouterLesNotifications();
        co_await m_messaging.requestPermission();
        const std::optional<QString> token = co_await m_messaging.token();
        if (!m_generation.isLatest(generation))
            co_return; // signed out or expired meanwhile
        if (token)
            co_await registerToken(*token);
        // Reached even without a token: one that arrives later is then posted by the
        // tokenRefreshed handler. The flag is set after the call, so a throw leaves it false and
        // the next initialization tries again.
        if (!m_tokenRefreshSubscribed) {
            m_messaging.subscribeToTokenRefresh();
            m_tokenRefreshSubscribed = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Notifications push indisponibles (Firebase non configuré) : ")
                + texteDeJournal(failure);
}

// Keeps its failure to itself, so a refused post does not stop initializeAndRegister from
// subscribing to token refreshes.
QCoro::Task<> PushNotificationService::registerToken(QString token)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body { { QStringLiteral("token"), token } };
        co_await m_api.post(QStringLiteral("/api/me/device-token"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Impossible d'enregistrer le jeton d'appareil : ")
                + texteDeJournal(failure);
}

// Both flags survive unregister, so signing in again neither subscribes twice nor opens the
// initial message again.
QCoro::Task<> PushNotificationService::ecouterLesNotifications()
{
    if (!m_listeningToMessages) {
        m_messaging.subscribeToMessages();
        m_listeningToMessages = true;
    }
    if (m_initialMessageSeen)
        co_return;
    // Set before the wait: a second call made meanwhile would otherwise deliver the same message
    // twice.
    m_initialMessageSeen = true;
    const std::optional<PushMessage> initial = co_await m_messaging.initialMessage();
    if (initial && m_onOpened)
        m_onOpened(initial->data);
}

// Lets its failure through; retirerEtOublier wraps it in sansErreur.
QCoro::Task<> PushNotificationService::removeOnServer(QString token)
{
    const QJsonObject body { { QStringLiteral("token"), token } };
    co_await m_api.post(QStringLiteral("/api/me/device-token/remove"), body);
}

QCoro::Task<> PushNotificationService::forgetOnDevice()
{
    co_await m_messaging.deleteToken();
}

QCoro::Task<> PushNotificationService::retirerEtOublier()
{
    // Read before anything is deleted, since the server needs the token's value to remove it. A
    // failure here reaches the catch in unregister.
    const std::optional<QString> token = co_await m_messaging.token();
    if (!token)
        co_return;
    const QString prefix = QStringLiteral("Retrait du jeton d'appareil incomplet : ");
    // A QCoro task starts when it is called, so the deletion on the device is under way before the
    // server's answer is awaited. Each is wrapped separately, so one failing does not prevent the
    // other.
    QCoro::Task<> removal = sansErreur(removeOnServer(*token), prefix);
    QCoro::Task<> forgetting = sansErreur(forgetOnDevice(), prefix);
    co_await std::move(removal);
    co_await std::move(forgetting);
}

QCoro::Task<> PushNotificationService::readAndForget()
{
    const std::optional<QString> token = co_await m_messaging.token();
    if (token)
        co_await m_messaging.deleteToken();
}

QCoro::Task<> PushNotificationService::unregister(bool withServer)
{
    // Comes before any wait, so a registration in progress is outdated from the moment of the
    // call.
    m_generation.outdateAll();
    // Clearing the flag while reading it means a second call does not unsubscribe again.
    const bool hadRefreshSubscription = std::exchange(m_tokenRefreshSubscribed, false);
    if (hadRefreshSubscription)
        m_messaging.unsubscribeFromTokenRefresh();
    QCoro::Task<> work = withServer
        ? retirerEtOublier()
        : sansErreur(readAndForget(), QStringLiteral("Retrait du jeton d'appareil incomplet : "));
    const QString prefix = withServer ? QStringLiteral("Désinscription des notifications incomplète : ")
                                      : QStringLiteral("Oubli du jeton incomplet : ");
    std::exception_ptr failure;
    bool inTime = true;
    try {
        // False means the bound ran out first; the caller then goes on after a debug line instead
        // of waiting for a slow network.
        inTime = co_await waitAtMost(std::move(work), m_boundMs, m_clock);
    } catch (...) {
        failure = std::current_exception();
    }
    // The delay is shown in whole seconds by integer division: 3000 ms gives 3, and so would 3500.
    if (failure)
        qDebug().noquote() << prefix + texteDeJournal(failure);
    else if (!inTime)
        qDebug().noquote() << prefix + QStringLiteral("délai de %1 secondes dépassé").arg(m_boundMs / 1000);
}

QCoro::Task<> PushNotificationService::desinscrireCetAppareil()
{
    co_await unregister(true);
}

QCoro::Task<> PushNotificationService::oublierCeTelephoneSansSession()
{
    co_await unregister(false);
}

const Provider<PushRoutes> pushRoutesProvider(
    "pushRoutesProvider", [](ProviderContainer&) { return std::make_unique<PushRoutes>(); });

const Provider<PushMessaging> pushMessagingProvider(
    "pushMessagingProvider", [](ProviderContainer&) { return std::make_unique<DesktopPushMessaging>(); });

const Provider<PushNotificationService> pushNotificationServiceProvider(
    "pushNotificationServiceProvider", [](ProviderContainer& c) {
        // The container keeps the PushRoutes object for its whole life, so the pointer stays valid
        // while the container holds it. The lambdas look at the routes on each message, which lets
        // them be filled in after the service is built.
        PushRoutes* routes = &c.read(pushRoutesProvider);
        return std::make_unique<PushNotificationService>(
            c.read(apiClientProvider), c.read(pushMessagingProvider), clockOf(c),
            [routes](const QVariantMap& data) {
                if (routes->opened)
                    routes->opened(data);
            },
            [routes](const QString& title, const QString& body, const QVariantMap& data) {
                if (routes->foreground)
                    routes->foreground(title, body, data);
            });
    });

#include "moc_push_notification_service.cpp"
