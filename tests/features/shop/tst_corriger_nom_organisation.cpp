/*
 * Drives the dialog that renames an organisation through real widgets, with a fake server and a
 * temporary database behind it. The fixture shows a screen, starts the rename, types a name and
 * saves; each test then compares three traces: the requests the server recorded, the snack bar of
 * the navigator and the number of reloads. A success sends the trimmed name and reloads once,
 * while an unchanged, cancelled or failed rename never reloads. Server answers have to be
 * registered before the rename starts, because the save click inside it already sets the request
 * off.
 */
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/corriger_nom_organisation.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/snack_bar_host.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tst_corriger_nom_organisation {

namespace {

struct Fixture
{
    // The database is opened before the screen is shown, so it is ready when a test reads the
    // repository from the container.
    explicit Fixture(bool online = true) : t(online)
    {
        db.open();
        harness.show(screen);
    }

    // This is a plain function, not a coroutine: the dialog is opened, filled and saved before it
    // returns, and the caller awaits only what is left of the action. The callback captures this,
    // so the fixture must outlive the returned task.
    QCoro::Task<> rename(const QString& typed)
    {
        auto action = corrigerNomOrganisation(
            screen, t.container.read(shopRepositoryProvider), "Awa Commerce", "org-1", [this] { ++reloads; });
        // The dialog has to be on screen before its field can be looked up; without this the find
        // would come too early.
        harness.settle();
        auto* edit = harness.find("rename-field")->findChild<QLineEdit*>();
        edit->setText(typed);
        harness.click("rename-enregistrer");
        return action;
    }

    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }
    bool snackBarIsRed() const { return harness.navigator()->snackBars()->currentIsError(); }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    // A QPointer turns null when its label is destroyed, which lets a test see that the screen has
    // gone.
    QPointer<QLabel> screen = new QLabel("Mon commerce");
    int reloads = 0;
};

} // namespace

class TestCorrigerNomOrganisation : public QObject
{
    Q_OBJECT
private slots:
    void renamesAndSaysSo()
    {
        Fixture f;
        f.t.server.on("PATCH", "/api/organizations/org-1", FakeResponse::json(QJsonObject { { "id", "org-1" } }));
        await(f.rename("  Awa SARL "));
        QCOMPARE(f.t.server.requestsTo("PATCH", "/api/organizations/org-1")[0].json().toObject(),
            (QJsonObject { { "name", "Awa SARL" } }));
        QCOMPARE(f.snackBar(), "Votre commerce s'appelle maintenant « Awa SARL ».");
        QVERIFY(!f.snackBarIsRed());
        QCOMPARE(f.reloads, 1);
    }

    void unchangedOrCancelledNameSendsNothing()
    {
        Fixture f;
        // Once trimmed, the typed text equals the current name, so saving it counts as no change.
        // The second action below covers the cancel button, and the checks at the end hold for
        // both.
        await(f.rename(" Awa Commerce "));
        auto cancelled = corrigerNomOrganisation(
            f.screen, f.t.container.read(shopRepositoryProvider), "Awa Commerce", "org-1", [&f] { ++f.reloads; });
        f.harness.settle();
        f.harness.click("rename-annuler");
        await(std::move(cancelled));
        QCOMPARE(f.t.server.requests().size(), 0);
        QVERIFY(f.snackBar().isEmpty());
        QCOMPARE(f.reloads, 0);
    }

    void failureShowsARedSnackBar_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        const QString fallback
            = "Impossible pour le moment. Vérifiez votre connexion, puis réessayez : ce changement a "
              "besoin du réseau.";
        // Offline there is no answer, so status 0 and the empty body are only fillers for the
        // columns.
        QTest::newRow("offline") << false << 0 << QJsonObject {} << fallback;
        QTest::newRow("server message") << true << 403 << QJsonObject { { "message", "Réservé au propriétaire." } }
                                        << "Réservé au propriétaire.";
        QTest::newRow("no message") << true << 500 << QJsonObject {} << fallback;
    }
    void failureShowsARedSnackBar()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        Fixture f(online);
        f.t.server.on("PATCH", "/api/organizations/org-1", FakeResponse::json(body, status));
        await(f.rename("Awa SARL"));
        QCOMPARE(f.snackBar(), message);
        QVERIFY(f.snackBarIsRed());
        QCOMPARE(f.reloads, 0);
    }

    void aScreenGoneMeanwhileIsLeftAlone()
    {
        Fixture f;
        // The delay keeps the request in flight while the test swaps the screen; an immediate
        // answer could finish the action first.
        f.t.server.on("PATCH", "/api/organizations/org-1", FakeResponse::json(QJsonObject {}).delayed(50));
        auto action = f.rename("Awa SARL");
        f.harness.show(new QLabel("Ailleurs"));
        f.harness.settle();
        QVERIFY(f.screen.isNull());
        // The change still reaches the server; the coroutine ends with its screen, drawing nothing.
        QVERIFY_THROWS_EXCEPTION(ScreenGone, await(std::move(action)));
        QCOMPARE(f.t.server.count("PATCH", "/api/organizations/org-1"), 1);
        QVERIFY(f.snackBar().isEmpty());
        QCOMPARE(f.reloads, 0);
    }
};

QUARNET_TEST(TestCorrigerNomOrganisation)

} // namespace tst_corriger_nom_organisation

#include "tst_corriger_nom_organisation.moc"
