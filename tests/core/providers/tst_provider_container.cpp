/*
 * Checks the container that builds the application's shared objects on first read, keeps them,
 * tells listeners about state changes and destroys what it made. The first tests use small local
 * providers and a tick counter; the last two read the real API client and session store, with a
 * fake server and an in-memory store put in their place by useFakes(). Overrides are set before
 * the first read, because an object is built once and then reused.
 */
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "fake_api_server.h"
#include "in_memory_secure_store.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonObject>
#include <QTest>

namespace tst_provider_container {

namespace {

// Leaves a trace of its life: made counts constructions, and the destructor appends the id to a
// list the test lends it. Both are static, so a test has to set them before it builds anything.
struct Counted
{
    static inline int made = 0;
    static inline std::vector<int>* destroyed = nullptr;
    int id;
    explicit Counted(int i) : id(i) { ++made; }
    ~Counted()
    {
        if (destroyed)
            destroyed->push_back(id);
    }
};
const Provider<Counted> firstProvider("first", [](ProviderContainer&) { return std::make_unique<Counted>(1); });
// Reading the first provider inside the builder makes it a dependency: object 1 is complete before
// object 2 exists.
const Provider<Counted> secondProvider("second", [](ProviderContainer& c) {
    c.read(firstProvider);
    return std::make_unique<Counted>(2);
});
// The empty string stands for "no request".
const StateProvider<QString> requestProvider("request", QString());

} // namespace

class TestProviderContainer : public QObject
{
    Q_OBJECT
private slots:
    void objectsAreMadeOnceAndDestroyedInReverse()
    {
        std::vector<int> destroyed;
        Counted::destroyed = &destroyed;
        Counted::made = 0;
        {
            // The inner block ends the container's life before the destruction order is compared.
            ProviderContainer container;
            QCOMPARE(&container.read(secondProvider), &container.read(secondProvider));
            QCOMPARE(&container.read(firstProvider), &container.read(firstProvider));
            // Four reads, two objects: reading the second provider had already built the first.
            QCOMPARE(Counted::made, 2);
        }
        // The dependent object goes first, so 2 could still use 1 in its destructor.
        QCOMPARE(destroyed, (std::vector<int> { 2, 1 }));
        // The list is local to this test; the static pointer must not outlive it.
        Counted::destroyed = nullptr;
    }

    void everyChangeReachesListenersInOrder()
    {
        ProviderContainer container;
        QObject screen;
        QList<int> seen;
        container.listen<int>(syncTickProvider, &screen, [&](int previous, int next) {
            QCOMPARE(next, previous + 1);
            seen << next;
        });
        for (int i = 0; i < 3; ++i)
            prevenirLesEcrans(container);
        // Three ticks give three calls, neither merged nor skipped, and listening alone triggers
        // none, or the list would hold an extra value.
        QCOMPARE(seen, (QList<int> { 1, 2, 3 }));

        // A request reset to none before acting is seen again when repeated.
        QStringList requests;
        container.listen<QString>(requestProvider, &screen, [&](const QString&, const QString& next) {
            // The reset below is itself a change and comes back here with an empty value; without
            // this return it would be recorded as a request.
            if (next.isEmpty())
                return;
            container.set(requestProvider, QString());
            requests << next;
        });
        container.set(requestProvider, QStringLiteral("2026-03-02"));
        container.set(requestProvider, QStringLiteral("2026-03-02"));
        // Each round goes from empty to the date and back to empty, so the second identical date
        // is again a change.
        QCOMPARE(requests, (QStringList { "2026-03-02", "2026-03-02" }));
    }

    void listenersEndWithTheirContext()
    {
        ProviderContainer container;
        int calls = 0;
        {
            QObject screen;
            container.listen<int>(syncTickProvider, &screen, [&](int, int) { ++calls; });
            prevenirLesEcrans(container);
        }
        // The QObject given as context is gone, so this tick must not reach the lambda and the
        // count stays at 1.
        prevenirLesEcrans(container);
        QCOMPARE(calls, 1);
    }

    void oneApiClientSendsTheCurrentUsersToken()
    {
        // Declared before the container, so it is destroyed after it and outlives the client that
        // talks to it.
        FakeApiServer server;
        server.on("GET", "/api/me", FakeResponse::json(QJsonObject {}));
        ProviderContainer container;
        useFakes(container, server);
        SessionStore& session = container.read(sessionStoreProvider);
        ApiClient& client = container.read(apiClientProvider);
        await(session.saveSession("token-awa", "r", "org"));
        await(client.get("/api/me"));
        await(session.clear());
        await(session.saveSession("token-moussa", "r", "org"));
        // The client is still the same object after the change of user, so the token has to be
        // looked up for each request, not stored when the client is built.
        QCOMPARE(&container.read(apiClientProvider), &client);
        await(client.get("/api/me"));
        const auto requests = server.requestsTo("GET", "/api/me");
        QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer token-awa"));
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer token-moussa"));
    }

    void sessionExpiryRaisesTheCounter()
    {
        FakeApiServer server;
        server.on("GET", "/api/me", FakeResponse::json(QJsonObject {}, 401));
        ProviderContainer container;
        useFakes(container, server);
        QVERIFY(failureOf(container.read(apiClientProvider).get("/api/me")));
        QVERIFY(failureOf(container.read(apiClientProvider).get("/api/me")));
        // A counter, not a flag: two 401 answers give 2, so a second expiry is still a change that
        // listeners can see.
        QCOMPARE(container.read(sessionExpiredProvider), 2);
    }

private:
    static void useFakes(ProviderContainer& container, const FakeApiServer& server)
    {
        // Copied into the lambda by value, since the builder runs at the first read, after this
        // function has returned.
        const QUrl url = server.baseUrl();
        container.overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) { return std::make_unique<QUrl>(url); });
        container.overrideWith(
            secureKeyValueStoreProvider, [](ProviderContainer&) { return std::make_unique<InMemorySecureStore>(); });
    }
};

QUARNET_GUILESS_TEST(TestProviderContainer)

} // namespace tst_provider_container

#include "tst_provider_container.moc"
