/*
 * Runs the push service against a fake HTTP server, a clock the tests move by hand and, in most
 * cases, a fake platform. A test builds its own Fixture, which opens a signed-in session and
 * gathers what the service hands to its two callbacks. It then initialises the service, emits
 * platform signals or signs out, and reads the outcome from the requests received and the flags of
 * the fake. Tasks started without being awaited let two operations overlap.
 */
#include "client_du_faux_serveur.h"
#include "core/push/push_notification_service.h"
#include "fake_clock.h"
#include "fake_push_messaging.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace tst_push_notification_service {

namespace {

// Declaration order matters: service comes last, so the messaging, clock and lists it relies on
// are built before it and destroyed after it.
struct Fixture : ClientDuFauxServeur
{
    explicit Fixture(PushMessaging* platform = nullptr) : messaging(platform ? platform : &fake)
    {
        // The session is saved first because registration sends its access token, seen below as
        // the header "Bearer access".
        await(session.saveSession("access", "refresh", "org-1"));
        server.on("POST", "/api/me/device-token", FakeResponse::empty());
        server.on("POST", "/api/me/device-token/remove", FakeResponse::empty());
    }
    FakePushMessaging fake;
    PushMessaging* messaging;
    FakeClock clock;
    QList<QVariantMap> opened;
    QList<QString> foregroundTitles;
    PushNotificationService service { api, *messaging, clock, [this](const QVariantMap& data) { opened << data; },
        [this](const QString& title, const QString&, const QVariantMap&) { foregroundTitles << title; } };
};

} // namespace

class TestPushNotificationService : public QObject
{
    Q_OBJECT
private slots:
    void registersTheTokenAndItsRefreshes()
    {
        Fixture f;
        await(f.service.initializeAndRegister());
        auto registered = f.server.requestsTo("POST", "/api/me/device-token");
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered[0].json().toObject().value("token").toString(), QStringLiteral("push-token-1"));
        QCOMPARE(registered[0].header("Authorization"), QByteArray("Bearer access"));

        // The refresh is handled in the background with nothing to await, so the count is polled
        // until the second request arrives.
        emit f.fake.tokenRefreshed(QStringLiteral("push-token-2"));
        QTRY_COMPARE(f.server.count("POST", "/api/me/device-token"), 2);
        QCOMPARE(f.server.requestsTo("POST", "/api/me/device-token")[1].json().toObject().value("token").toString(),
            QStringLiteral("push-token-2"));
    }

    void startupMessageIsRoutedOnce()
    {
        Fixture f;
        f.fake.startupMessage = PushMessage { { { "type", "EVENING_SUMMARY" }, { "date", "2026-03-01" } }, {}, {} };
        await(f.service.initializeAndRegister());
        // The same message is put back so that the second initialisation could find one again;
        // opened must still hold one entry and the platform one subscription.
        f.fake.startupMessage = PushMessage { { { "type", "EVENING_SUMMARY" }, { "date", "2026-03-01" } }, {}, {} };
        await(f.service.initializeAndRegister());
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.fake.messageSubscriptions, 1);
        emit f.fake.foregroundMessage(PushMessage { { { "type", "STOCK_SHORTFALL" } }, "Titre", "Corps" });
        QCOMPARE(f.foregroundTitles, QList<QString> { QStringLiteral("Titre") });
    }

    void signingOutWhileTheTokenIsReadRegistersNothing()
    {
        Fixture f;
        // The slow token read keeps the registration pending while sign-out starts, and the delay
        // is lifted once the registration has begun.
        f.fake.tokenDelayMs = 100;
        auto registration = f.service.initializeAndRegister();
        f.fake.tokenDelayMs = 0;
        auto signOut = f.service.desinscrireCetAppareil();
        await(std::move(signOut));
        await(std::move(registration));
        QCOMPARE(f.server.count("POST", "/api/me/device-token"), 0);
        QVERIFY(!f.fake.tokenRefreshSubscribed);
    }

    void signOutRemovesAndForgetsWithinTheBound()
    {
        Fixture f;
        await(f.service.initializeAndRegister());
        f.server.on("POST", "/api/me/device-token/remove", FakeResponse::empty());
        // With the answer held back, the sign-out can end only through the clock: the 3000 ms
        // advance below reaches the bound.
        f.server.holdAnswersTo("POST", "/api/me/device-token/remove");
        auto signOut = f.service.desinscrireCetAppareil();
        QTRY_COMPARE(f.server.count("POST", "/api/me/device-token/remove"), 1);
        QVERIFY(f.fake.tokenDeleted);
        // Qt Test fails a test whose ignored message never appears, so this also checks that the
        // debug line is written. It must be announced beforehand.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Désinscription des notifications incomplète : "));
        f.clock.advance(3000);
        await(std::move(signOut)); // ended by the bound, not by the answer
        QCOMPARE(
            f.server.requestsTo("POST", "/api/me/device-token/remove")[0].json().toObject().value("token").toString(),
            QStringLiteral("push-token-1"));
        // The answer comes after all: the request ends rather than outliving the test.
        f.server.releaseHeldAnswers();
        QVERIFY(waitUntilQuiet());
    }

    void expiryForgetsOnTheDeviceOnly()
    {
        Fixture f;
        await(f.service.initializeAndRegister());
        await(f.service.oublierCeTelephoneSansSession());
        QVERIFY(f.fake.tokenDeleted);
        QCOMPARE(f.server.count("POST", "/api/me/device-token/remove"), 0);
    }

    void desktopWithoutPushFailsQuietly()
    {
        // Declared before the fixture, which keeps a pointer to it and must be destroyed first.
        DesktopPushMessaging desktop;
        Fixture f(&desktop);
        await(f.service.oublierCeTelephoneSansSession()); // never initialised: nothing to forget
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression("^Notifications push indisponibles \\(Firebase non configuré\\) : "));
        await(f.service.initializeAndRegister());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Retrait du jeton d'appareil incomplet : "));
        // The same call was silent before initialisation; after the attempt it tries the removal
        // and logs that it is incomplete.
        await(f.service.oublierCeTelephoneSansSession());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Désinscription des notifications incomplète : "));
        await(f.service.desinscrireCetAppareil());
        QCOMPARE(f.server.requests().size(), 0);
    }
};

QUARNET_GUILESS_TEST(TestPushNotificationService)

} // namespace tst_push_notification_service

#include "tst_push_notification_service.moc"
