/*
 * Checks a secret store kept by the system's secret service: a value comes back unchanged, a
 * session outlives the objects that saved it, and an unreachable service becomes a French error.
 * The first two cases need the service running, the last needs it absent.
 */
#include "core/session/session_store.h"
#include "platform/errors/app_errors.h"
#include "platform/secure_storage/keychain_secure_store.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_keychain_secure_store {

// Run by its .sh wrapper, which starts the secret service first.
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTripThroughTheSecretService()
    {
        KeychainSecureStore store(QStringLiteral("zelvora-test"), { QStringLiteral("quarnet.session") });
        // Needs a service with nothing under this key yet; a value left by an earlier run fails
        // here.
        QCOMPARE(await(store.read(QStringLiteral("quarnet.session"))), std::nullopt);
        // The accented letter would come back changed if the text were encoded and decoded
        // differently.
        await(store.write(QStringLiteral("quarnet.session"), QStringLiteral(R"({"accessToken":"é"})")));
        QCOMPARE(await(store.read(QStringLiteral("quarnet.session"))),
            std::optional<QString>(QStringLiteral(R"({"accessToken":"é"})")));
    }

    void sessionSurvivesANewStore()
    {
        {
            // Both objects die with this block, so the token read below can only come from the
            // service.
            KeychainSecureStore store(QStringLiteral("zelvora-test"), { QStringLiteral("quarnet.session") });
            SessionStore session(store);
            await(session.saveSession("a1", "r1", "org-1"));
        }
        KeychainSecureStore store(QStringLiteral("zelvora-test"), { QStringLiteral("quarnet.session") });
        SessionStore session(store);
        QCOMPARE(await(session.accessToken()), std::optional<QString>(QStringLiteral("a1")));
        await(session.clear());
        SessionStore afterClear(store);
        QVERIFY(!await(afterClear.isLoggedIn()));
    }

    void missingServiceIsAFailure()
    {
        KeychainSecureStore store(QStringLiteral("zelvora-test"), { QStringLiteral("quarnet.session") });
        SessionStore session(store);
        const auto failure = failureOf(session.saveSession("a1", "r1", "org-1"));
        QVERIFY(failure);
        QVERIFY(messageOf(failure).startsWith(QStringLiteral("Le stockage sécurisé du système est indisponible")));
        // Reading fails too, instead of answering nullopt as it does for an absent key.
        QVERIFY(failureOf(store.read(QStringLiteral("quarnet.session"))));
    }
};

QUARNET_GUILESS_TEST(TestKeychainSecureStore)

} // namespace tst_keychain_secure_store

#include "tst_keychain_secure_store.moc"
