/*
 * Starts the whole application window on a fake server and fake push messaging, with plain labels
 * in place of the real screens. The fixture prepares the replies and overrides first; a test then
 * signs in if it needs a session, and calls start(), which waits for the first screen. From there
 * the tests act on the container, by routing a message or marking the session expired, and check
 * how the window answers.
 */
#include "app/push_routing.h"
#include "app/quarnet_app.h"
#include "core/providers/core_providers.h"
#include "core/push/push_notification_service.h"
#include "fake_push_messaging.h"
#include "features/dashboard/domain/demande_ouverture_bilan.h"
#include "features/inventory/domain/demande_ouverture_mouvements.h"
#include "screen_test.h"
#include "shared/update/update_gate.h"
#include "shared/widgets/snack_bar_host.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_quarnet_app {

namespace {

// The window is declared last, so it is destroyed first, while the container and the database it
// works with still exist.
struct Fixture
{
    TemporaryDatabase database;
    TestContainer t;
    // Not owned: the provider keeps the object. It stays null until the provider is first read, so
    // tests check it before use.
    FakePushMessaging* push = nullptr;
    QList<QVariant> openedSummaries;
    std::unique_ptr<QuarnetApp> app;

    Fixture()
    {
        database.open();
        t.server.on("GET", "/api/app-version", FakeResponse::json(QJsonObject { { "latestVersionCode", 16 } }));
        t.server.on("POST", "/api/me/device-token", FakeResponse::empty());
        t.container.overrideWith(pushMessagingProvider, [this](ProviderContainer&) {
            auto fake = std::make_unique<FakePushMessaging>();
            push = fake.get();
            return fake;
        });
    }
    // The label bears its name as its object name too, which is how showsWidget() finds it.
    static QWidget* screen(const QString& name)
    {
        auto* label = new QLabel(name);
        label->setObjectName(name);
        return label;
    }
    void start()
    {
        RootRoutes routes;
        routes.loginScreen = [](ProviderContainer&) { return screen(QStringLiteral("connexion")); };
        routes.shopSwitcher = [](ProviderContainer&) { return screen(QStringLiteral("mes-boutiques")); };
        // Records the request instead of opening a screen, so that a test can count the openings
        // and look at what was asked.
        routes.openEveningSummary
            = [this](ProviderContainer&, Navigator*, QVariant request) { openedSummaries << request; };
        app = std::make_unique<QuarnetApp>(t.container, routes);
        app->resize(1280, 720);
        app->show();
        // On failure this macro leaves start() only, not the test that called it, so tests check
        // again for the screen they expect.
        QTRY_VERIFY(showsWidget("connexion") || showsWidget("mes-boutiques"));
    }
    bool showsWidget(const QString& name) const
    {
        auto* w = app->findChild<QWidget*>(name);
        // A page covered by another may still exist in the window, so being found is not enough.
        return w && w->isVisible();
    }
    QStringList snackTexts() const
    {
        QStringList texts;
        for (auto* label : app->findChildren<QLabel*>())
            if (label->isVisible() && app->navigator()->snackBars()->isAncestorOf(label))
                texts << label->text();
        return texts;
    }
};

} // namespace

class TestQuarnetApp : public QObject
{
    Q_OBJECT
private slots:
    void withoutSessionTheSignInScreenOpensAndPushWaits()
    {
        Fixture f;
        f.start();
        QVERIFY(f.showsWidget("connexion"));
        QCOMPARE(f.app->navigator()->depth(), 1);
        // Without a session, the messaging is either not created at all or created but not
        // initialised.
        QVERIFY(!f.push || !f.push->initialized);
        QCOMPARE(f.app->windowTitle(), QStringLiteral("Zelvora"));
        // The update gate stands above the navigator, the shell above the gate.
        QVERIFY(f.app->updateGate()->isAncestorOf(f.app->navigator()));
    }

    void storedSessionOpensTheShopSwitcherAndRegistersPush()
    {
        Fixture f;
        // The session has to be stored before the window is built, since the first screen depends
        // on it.
        f.t.signIn();
        f.start();
        QVERIFY(f.showsWidget("mes-boutiques"));
        QTRY_COMPARE(f.t.server.count("POST", "/api/me/device-token"), 1);
    }

    void foregroundSummaryIsForOwnersOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner") << "OWNER" << true;
        QTest::newRow("manager") << "SHOP_MANAGER" << false;
        QTest::newRow("employee") << "EMPLOYEE" << false;
    }
    void foregroundSummaryIsForOwnersOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, shown);
        Fixture f;
        f.t.signIn(role);
        f.start();
        // Title and body are both empty: the text shown to the owner does not come from the
        // message.
        routerMessageAuPremierPlan(f.t.container, QString(), QString(),
            QVariantMap { { "type", "EVENING_SUMMARY" }, { "date", "2026-03-01" } });
        QVERIFY(!f.t.container.read(bilanRecuAuPremierPlanProvider)); // handled once, then reset
        if (!shown) {
            // An absence cannot be awaited, so a short delay gives an unwanted message the time to
            // appear.
            QTest::qWait(50);
            QVERIFY(!f.snackTexts().contains("Votre bilan du soir est arrivé."));
            return;
        }
        QTRY_VERIFY(f.snackTexts().contains("Votre bilan du soir est arrivé."));
        // Run on the spot, this gives the first visible button reading "Voir", or null when there
        // is none.
        auto* voir = [&]() -> QPushButton* {
            for (auto* b : f.app->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == QStringLiteral("Voir"))
                    return b;
            return nullptr;
        }();
        QVERIFY(voir);
        QTest::mouseClick(voir, Qt::LeftButton);
        QCOMPARE(f.openedSummaries.size(), 1);
        QCOMPARE(f.openedSummaries[0].value<DemandeOuvertureBilan>().date, QStringLiteral("2026-03-01"));
        // The request is cleared once handled, so the same summary is not opened again.
        QVERIFY(!f.t.container.read(ouvertureBilanProvider));
    }

    void sessionExpiriesLeaveOneSignInScreen()
    {
        Fixture f;
        f.t.signIn();
        f.start();
        // Puts a second page over the first, so that the expiry has something to remove.
        f.app->navigator()->push(Fixture::screen("autre"));
        // The provider holds a counter, so each expiry is a new value. Two in a row, with no wait
        // between them, must not leave two sign-in screens: the depth has to come back to 1.
        f.t.container.update<int>(sessionExpiredProvider, [](int n) { return n + 1; });
        f.t.container.update<int>(sessionExpiredProvider, [](int n) { return n + 1; });
        QTRY_COMPARE(f.app->navigator()->depth(), 1);
        QCOMPARE(f.app->navigator()->top()->objectName(), QStringLiteral("connexion"));
    }
};

QUARNET_TEST(TestQuarnetApp)

} // namespace tst_quarnet_app

#include "tst_quarnet_app.moc"
