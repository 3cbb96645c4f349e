/*
 * Declares how the application's shared services are built and wired together. Each factory reads
 * what it needs from the container it is given, so replacing a provider there also reaches the
 * services built on it; the database helper is the exception, taken from its own global instance.
 * Two integer counters carry signals rather than data: a session expiry and a request to reload.
 */
#include "core/providers/core_providers.h"

#include "app_config.h"
#include "core/local_db/device_preferences.h"
#include "core/network/api_client.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "core/time/clock.h"
#include "platform/secure_storage/keychain_secure_store.h"

// Wraps a pointer because the system clock is not the container's to delete.
const Provider<ClockRef> clockProvider(
    "clockProvider", [](ProviderContainer&) { return std::make_unique<ClockRef>(ClockRef { &Clock::system() }); });

Clock& clockOf(ProviderContainer& container)
{
    return *container.read(clockProvider).clock;
}

const Provider<QUrl> apiBaseUrlProvider("apiBaseUrlProvider",
    [](ProviderContainer&) { return std::make_unique<QUrl>(QString::fromLatin1(AppConfig::apiBaseUrl)); });

const Provider<SecureKeyValueStore> secureKeyValueStoreProvider("secureKeyValueStoreProvider", [](ProviderContainer&) {
    return std::make_unique<KeychainSecureStore>(
        QStringLiteral("Zelvora"), QStringList { QString::fromLatin1(SessionStore::storageKey) });
});

const Provider<SessionStore> sessionStoreProvider("sessionStoreProvider",
    [](ProviderContainer& c) { return std::make_unique<SessionStore>(c.read(secureKeyValueStoreProvider)); });

const Provider<ApiClient> apiClientProvider("apiClientProvider", [](ProviderContainer& c) {
    ProviderContainer* container = &c;
    // The callback keeps a pointer to the container, which must therefore outlive any call to it.
    // The counter it names is defined further down, which works because it is used only when the
    // callback runs.
    return std::make_unique<ApiClient>(c.read(apiBaseUrlProvider), c.read(sessionStoreProvider),
        [container] { container->update<int>(sessionExpiredProvider, [](int n) { return n + 1; }); });
});

const Provider<DevicePreferences> devicePreferencesProvider("devicePreferencesProvider",
    [](ProviderContainer&) { return std::make_unique<DevicePreferences>(DatabaseHelper::instance()); });

const Provider<SyncQueueService> syncQueueServiceProvider("syncQueueServiceProvider", [](ProviderContainer& c) {
    return std::make_unique<SyncQueueService>(DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});

const StateProvider<int> sessionExpiredProvider("sessionExpiredProvider", 0);
const StateProvider<int> syncTickProvider("syncTickProvider", 0);

void prevenirLesEcrans(ProviderContainer& container)
{
    container.update<int>(syncTickProvider, [](int n) { return n + 1; });
}
