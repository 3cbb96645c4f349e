#pragma once

#include "core/providers/provider_container.h"

#include <QUrl>

class ApiClient;
class Clock;
class SecureKeyValueStore;
class SessionStore;
class DevicePreferences;
class SyncQueueService;

// The clock every time-dependent service reads (tests put a FakeClock here).
struct ClockRef
{
    Clock* clock;
};
extern const Provider<ClockRef> clockProvider;
Clock& clockOf(ProviderContainer& container);

// The API server's origin, fixed at build time (tests point it at their fake server).
extern const Provider<QUrl> apiBaseUrlProvider;
extern const Provider<SecureKeyValueStore> secureKeyValueStoreProvider;
extern const Provider<SessionStore> sessionStoreProvider;
extern const Provider<ApiClient> apiClientProvider;

extern const Provider<DevicePreferences> devicePreferencesProvider;
// The queue shared by most repositories (the catalogue, customer and supplier ones make their own).
extern const Provider<SyncQueueService> syncQueueServiceProvider;

extern const StateProvider<int> sessionExpiredProvider;
extern const StateProvider<int> syncTickProvider;

// Adds 1 to syncTickProvider so that every screen showing server data reloads.
void prevenirLesEcrans(ProviderContainer& container);
