#pragma once

#include "core/providers/provider_container.h"
#include "fake_api_server.h"
#include "fake_clock.h"
#include "fake_connectivity.h"
#include "fake_link_launcher.h"
#include "in_memory_secure_store.h"

#include <memory>

// A provider container wired with the test doubles: the fake API server's address, an in-memory secure
// store, a fake clock, a fake link opener and a fake connectivity (installed as the process's facility). Everything
// else is real. Pair it with a TemporaryDatabase, which installs the shared database.
//
//     TestContainer t;            // online, clock at 2026-03-02 09:00
//     t.server.on("GET", "/api/me", FakeResponse::json(...));
//     auto& repo = t.container.read(shopRepositoryProvider);
// What the features declare at the application's start for the catalogue's stock: how their unsent sales,
// stock movements and receptions move it.
void declareStockEffectsOfEveryFeature();

class TestContainer
{
public:
    explicit TestContainer(bool online = true);
    // Lets work a test started without waiting for it (a sending pass, a settings read) end while the
    // repositories and the database it uses still exist: a later test's event loop would otherwise resume
    // it on freed objects.
    ~TestContainer();

    FakeApiServer server;
    FakeClock clock;
    FakeConnectivity connectivity;
    InMemorySecureStore* secureStore = nullptr; // owned by the container once read
    FakeLinkLauncher links; // what the container's link opener was given; no link ever leaves a test
    ProviderContainer container;

    // Stores a signed-in session (access "access", refresh "refresh", organisation "org-1", user "user-1").
    void signIn(const QString& role = QStringLiteral("OWNER"));
    // Another user of the same organisation signs in (access "access-" + `userId`).
    void signInAs(const QString& userId, const QString& role);
};
