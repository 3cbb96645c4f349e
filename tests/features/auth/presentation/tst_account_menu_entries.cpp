/*
 * Tests the account actions reached from a shop's home: signing out on this device, and signing
 * out on all devices after a confirmation. The fixture signs in as owner, loads one shop from the
 * fake server, registers the account entries and pushes the home above a plain first page. Each
 * test then clicks as a user would and checks the page on top, the session and what is left in the
 * database.
 */
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/auth/presentation/account_menu_entries.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "features/shop/presentation/cadre_d_accueil.h"
#include "screen_test.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QTest>

namespace tst_account_menu_entries {

namespace {

const QString allDevices = "/api/me/logout-all-devices";

struct Fixture
{
    Fixture() : harness(QSize(1280, 720), t.clock)
    {
        db.open();
        t.signIn("OWNER");
        t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "s1" }, { "organizationId", "org-1" },
                { "name", "Marché" }, { "currency", "XAF" }, { "timeZone", "Africa/Douala" } } }));
        // Copies the shop into the local database, so that the purge at sign-out has something to
        // remove.
        await(t.container.read(shopRepositoryProvider).refreshFromBackend());
        // Done before the home is built further down, so that its menu can find the entries.
        enregistrerEntreesDuCompte(t.container.read(registreDuMenuProvider));
        Shop s;
        s.id = "s1";
        s.organizationId = "org-1";
        s.name = "Marché";
        // A page underneath the home makes the depth 2. Without it, the later check for a depth of
        // 1 would not prove that signing out clears the whole stack.
        harness.show(new QWidget, "switcher");
        harness.navigator()->push(new CadreDAccueil(t.container, s), CadreDAccueil::routeName);
        harness.settle();
    }
    // Opens the "plus" sheet and clicks the entry by its visible text. A label that matches no
    // tile clicks nothing, and the failure then shows in the caller's next check.
    void tapInSheet(const QString& label)
    {
        QVERIFY(harness.click("menu-plus"));
        QTRY_VERIFY(harness.find("menu-plus-feuille"));
        for (QAbstractButton* tile : harness.find("menu-plus-feuille")->findChildren<QAbstractButton*>())
            if (tile->text() == label)
                QTest::mouseClick(tile, Qt::LeftButton);
        harness.settle();
    }
    bool signedIn() { return await(t.container.read(sessionStoreProvider).isLoggedIn()); }
    // Waits for the login page first, because signing out goes on after the click; the session and
    // the shops are only read once it is there.
    void expectSignInScreenAlone()
    {
        QTRY_VERIFY(harness.navigator()->top() && harness.navigator()->top()->objectName() == "loginScreen");
        QCOMPARE(harness.navigator()->depth(), 1);
        QVERIFY(!signedIn());
        // The purge of signing out: no shop of the organisation is left on the device.
        QVERIFY(await(t.container.read(shopRepositoryProvider).localShops()).isEmpty());
    }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
};

} // namespace

class TestAccountMenuEntries : public QObject
{
    Q_OBJECT
private slots:
    void theHomesSignOutEndsOnTheSignInScreenAlone()
    {
        Fixture f;
        // Without this starting point the empty list checked at the end would prove nothing.
        QVERIFY(await(f.t.container.read(shopRepositoryProvider).localShops()).size() == 1);
        auto* button = f.harness.find<QAbstractButton>("deconnexion");
        QVERIFY(button);
        QCOMPARE(button->toolTip(), "Déconnexion");
        QTest::mouseClick(button, Qt::LeftButton);
        f.expectSignInScreenAlone();
    }

    void signingOutEverywhereAsksThenSignsOutHere()
    {
        Fixture f;
        f.t.server.on("POST", allDevices, FakeResponse::empty());
        f.tapInSheet("Déconnecter tous les appareils");
        QTRY_VERIFY(f.harness.shows("Toutes les sessions actives, y compris celle-ci, seront fermées."));
        // Cancelling must send no request at all and leave the session open, which the next two
        // checks confirm before the second attempt.
        QVERIFY(f.harness.click("confirmation-annuler"));
        f.harness.settle();
        QCOMPARE(f.t.server.count("POST", allDevices), 0);
        QVERIFY(f.signedIn());

        f.tapInSheet("Déconnecter tous les appareils");
        QTRY_VERIFY(f.harness.find("confirmation-confirmer"));
        QVERIFY(f.harness.click("confirmation-confirmer"));
        f.expectSignInScreenAlone();
        // Exactly one request over both attempts: the cancelled one added none.
        QCOMPARE(f.t.server.count("POST", allDevices), 1);
    }

    void aFailureKeepsThisDeviceSignedIn_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no answer") << FakeResponse::dropped()
                                   << "Serveur injoignable. Vérifiez votre connexion et réessayez.";
        // The server's own text, "Non", is not shown; a fixed sentence replaces it.
        QTest::newRow("refused") << FakeResponse::json(QJsonObject { { "message", "Non" } }, 500)
                                 << "Impossible de déconnecter les autres appareils. Réessayez.";
    }
    void aFailureKeepsThisDeviceSignedIn()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        Fixture f;
        // The two rows differ only in this answer: a lost connection or a status 500. In both
        // cases the local session and the home must survive, since the other devices were not
        // signed out.
        f.t.server.on("POST", allDevices, answer);
        f.tapInSheet("Déconnecter tous les appareils");
        QTRY_VERIFY(f.harness.find("confirmation-confirmer"));
        QVERIFY(f.harness.click("confirmation-confirmer"));
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(), message);
        QVERIFY(f.signedIn());
        QCOMPARE(f.harness.navigator()->top()->objectName(), "accueil-boutique");
    }
};

QUARNET_TEST(TestAccountMenuEntries)

} // namespace tst_account_menu_entries

#include "tst_account_menu_entries.moc"
