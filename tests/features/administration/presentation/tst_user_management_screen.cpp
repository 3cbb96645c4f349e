/*
 * Tests the staff list and the actions in each user's menu against a fake server. The fixture
 * registers the list and one common reply for writes, and open() shows the screen and waits for
 * its first load. A test then picks a menu entry, fills in the dialog, presses a button and waits
 * for the action to end, before comparing the recorded requests and the snack bar. Reloads are
 * measured by counting GETs on the list: the first load is one, so a count of two means one
 * reload.
 */
#include "boutique_de_test.h"
#include "echec_d_envoi.h"
#include "features/administration/presentation/activity_log_screen.h"
#include "features/administration/presentation/invite_user_screen.h"
#include "features/administration/presentation/user_management_screen.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "utilisateur_de_test.h"
#include "valeurs_de.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_user_management_screen {

namespace {

const QString usersPath = "/api/organizations/org-1/users";

// Covers the cases that the cards and menus tell apart: an inactive employee with a lower-case
// name, a manager known only by e-mail, an employee known only by phone, and an owner who has a
// shop.
QJsonArray staff()
{
    return {
        utilisateurJson("user-4", "EMPLOYEE",
            { { "firstName", "bob" }, { "email", "bob@x.cm" }, { "active", false },
                { "shopIds", QJsonArray { "s1" } } }),
        utilisateurJson(
            "user-3", "SHOP_MANAGER", { { "email", "paul@x.cm" }, { "shopIds", QJsonArray { "s1", "s2" } } }),
        utilisateurJson("user-2", "EMPLOYEE", { { "phone", "699123456" } }),
        utilisateurJson(
            "user-1", "OWNER", { { "firstName", "Awa" }, { "lastName", "Ngo" }, { "shopIds", QJsonArray { "s1" } } }),
    };
}

struct Fixture : SignedInScreenFixture
{
    explicit Fixture(bool online = true) : SignedInScreenFixture(online)
    {
        // Reading `list` on each request lets a test change what the next load returns. The
        // handlers keep `this`, so the fixture must stay where it was built.
        t.server.on("GET", usersPath, [this](const RecordedRequest&) { return list; });
        t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray {
                boutiqueJson("s1", "Marché"), boutiqueJson("s2", "Akwa"), boutiqueJson("s3", "Bonabéri") }));
        // One wildcard per method serves the writes below a user, such as /user-2/deactivate or
        // /user-4/shops, and they share the reply in `change`.
        for (const QString method : { "PUT", "POST", "DELETE" })
            t.server.on(method, usersPath + "/*", [this](const RecordedRequest&) { return change; });
    }

    // Needs a list that contains user-3, since it waits for that user's menu button. The
    // failed-load test therefore builds the screen itself.
    void open()
    {
        screen = new UserManagementScreen(t.container, "org-1");
        // Attached before the screen is shown, so a load that ends during show() is not missed;
        // the check below then skips the wait.
        QSignalSpy loaded(screen.data(), &UserManagementScreen::chargementTermine);
        harness.show(screen);
        if (screen->isLoading() && loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        // The session's identifier comes in beside the list.
        QTRY_VERIFY(harness.find<QToolButton>("options-user-3"));
        harness.settle();
    }
    // Looks the action up by its object name. Null covers a missing button, menu or entry alike,
    // so use it once open() has put the cards on screen.
    QAction* entry(const QString& userId, const QString& option) const
    {
        auto* button = harness.find<QToolButton>("options-" + userId);
        return button && button->menu() ? button->menu()->findChild<QAction*>(option) : nullptr;
    }
    // Chooses a menu entry; the dialog it opens is left on screen.
    void choose(const QString& userId, const QString& option)
    {
        QAction* action = entry(userId, option);
        QVERIFY(action);
        // Triggers the action itself, without popping the menu up first.
        action->trigger();
        harness.settle();
    }
    // Clicks a dialog's button and waits for the action to end.
    void answer(const QString& button)
    {
        // The signal also ends an action that was cancelled or changed nothing, so those tests can
        // wait here too. It does not suit a click that the dialog refuses, because the action then
        // goes on.
        QVERIFY(harness.clickAndWait(button, screen.data(), &UserManagementScreen::actionTerminee));
    }
    void type(const QString& field, const QString& text) { harness.find<TextFormField>(field)->edit()->setText(text); }
    // Read from the screen's own list of users, not from the layout of the cards.
    QStringList order() const { return valeursDe(screen->users(), &AppUser::id); }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }
    // Counts requests other than GET on whatever path, so zero means that no change of any kind
    // reached the server.
    int writes() const
    {
        int count = 0;
        for (const RecordedRequest& r : t.server.requests())
            count += r.method != "GET" ? 1 : 0;
        return count;
    }

    QPointer<UserManagementScreen> screen;
    FakeResponse list = FakeResponse::json(staff());
    // The same body answers whichever user or action is involved; the tests judge the request and
    // the reload, not this content.
    FakeResponse change = FakeResponse::json(utilisateurJson("user-2", "EMPLOYEE"));
};

} // namespace

class TestUserManagementScreen : public QObject
{
    Q_OBJECT
private slots:
    void listsTheStaffByRoleThenName()
    {
        Fixture f;
        f.open();
        // The server sends user-4, user-3, user-2, user-1, so the order is made on the client:
        // owner, manager, then employees. Between the two employees the title "699123456" comes
        // before "bob".
        QCOMPARE(f.order(), (QStringList { "user-1", "user-3", "user-2", "user-4" }));
        // Phone only: the title is the phone, not written twice.
        QCOMPARE(f.harness.visibleTexts().count("699123456"), 1);
        QVERIFY(f.harness.shows("paul@x.cm"));
        // The three labels belong to user-3 with two shops, user-4 with one and user-2 with none.
        QVERIFY(f.harness.shows("2 boutiques"));
        QVERIFY(f.harness.shows("1 boutique"));
        QVERIFY(f.harness.shows("Aucune boutique"));
        QVERIFY(f.harness.shows("Désactivé"));
        // The owner's card has no shop chip, though it has a shop.
        QCOMPARE(f.harness.visibleTexts().count("1 boutique"), 1);
    }

    void menuEntriesFollowRoleStateAndOwnAccount()
    {
        Fixture f;
        f.open();
        // user-1 is both the owner and the signed-in account, and gets none of these three
        // entries.
        QVERIFY(!f.entry("user-1", "delete"));
        QVERIFY(!f.entry("user-1", "shops"));
        QVERIFY(!f.entry("user-1", "stock"));
        QVERIFY(f.entry("user-3", "delete"));
        QVERIFY(f.entry("user-3", "shops"));
        // The stock entry is there for the employee but not for the manager or the owner.
        QVERIFY(!f.entry("user-3", "stock"));
        QCOMPARE(f.entry("user-2", "stock")->text(), "Autoriser l’inventaire et les pertes");
        // user-2 is active and user-4 is not; each gets one entry of the pair and never both.
        QVERIFY(f.entry("user-2", "deactivate") && !f.entry("user-2", "reactivate"));
        QVERIFY(f.entry("user-4", "reactivate") && !f.entry("user-4", "deactivate"));
    }

    void actionsSendTheirRequestThenReload_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // A null value means that the row does not check the request's body.
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("stock") << "stock"
                               << "confirmation-confirmer"
                               << "PUT"
                               << "/user-2/stock-permission" << QJsonValue(QJsonObject { { "allowed", true } });
        QTest::newRow("deactivate") << "deactivate"
                                    << "confirmation-confirmer"
                                    << "POST"
                                    << "/user-2/deactivate" << QJsonValue();
        // Deleting has a confirm button name of its own, while its cancel button goes by the same
        // name as in the deactivation dialog.
        QTest::newRow("delete") << "delete"
                                << "confirmerSuppressionUtilisateur"
                                << "DELETE"
                                << "/user-2" << QJsonValue();
    }
    void actionsSendTheirRequestThenReload()
    {
        QFETCH(QString, option);
        QFETCH(QString, confirm);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        Fixture f;
        f.open();
        f.choose("user-2", option);
        f.answer(confirm);
        const auto sent = f.t.server.requestsTo(method, usersPath + path);
        // Checked before indexing, and it also rules out a request sent twice.
        QCOMPARE(sent.size(), 1);
        if (!body.isNull())
            QCOMPARE(sent[0].json(), body);
        // One GET from open() and one from the reload, which must have been sent by the time the
        // action reports its end.
        QCOMPARE(f.t.server.count("GET", usersPath), 2);
    }

    void cancelledOrUnchangedSendsNothing_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("button");
        QTest::newRow("cancelled delete") << "delete"
                                          << "confirmation-annuler";
        // Confirmed without touching the dropdown, so the role is still the manager's own and
        // there is nothing to send.
        QTest::newRow("unchanged role") << "role"
                                        << "role-confirmer";
    }
    void cancelledOrUnchangedSendsNothing()
    {
        QFETCH(QString, option);
        QFETCH(QString, button);
        Fixture f;
        f.open();
        f.choose("user-3", option);
        f.answer(button);
        QCOMPARE(f.writes(), 0);
        QCOMPARE(f.t.server.count("GET", usersPath), 1);
    }

    void renameContactAndRoleSendWhatWasChosen()
    {
        Fixture f;
        f.open();
        f.choose("user-2", "rename");
        f.type("renommer-prenom", " Jean ");
        f.type("renommer-nom", "Mbarga");
        f.answer("renommer-enregistrer");
        QCOMPARE(f.t.server.requestsTo("PUT", usersPath + "/user-2/name")[0].json().toObject(),
            (QJsonObject { { "firstName", "Jean" }, { "lastName", "Mbarga" } }));
        // user-3 had an e-mail and no phone. Emptying the one is accepted because the other is
        // filled in, so this replaces the login identifier.
        f.choose("user-3", "contact");
        f.type("contactEmailField", "");
        f.type("contactPhoneField", "699 12 34 56");
        f.answer("contact-enregistrer");
        const QJsonObject contact = f.t.server.requestsTo("PUT", usersPath + "/user-3/contact")[0].json().toObject();
        QCOMPARE(contact.value("email").toString(), "");
        QCOMPARE(f.snackBar(), "Modifié. C’est avec cela que cette personne se connecte désormais.");
        f.choose("user-3", "role");
        f.harness.find<DropdownFormField>("nouveau-role")->setValue(QString("EMPLOYEE"));
        f.answer("role-confirmer");
        QCOMPARE(
            f.t.server.requestsTo("PUT", usersPath + "/user-3/role")[0].json().toObject().value("role"), "EMPLOYEE");
        // One load from open() plus one after each of the three changes.
        QCOMPARE(f.t.server.count("GET", usersPath), 4);
    }

    void shopsAreGrantedInTickOrderThenRevoked()
    {
        Fixture f;
        f.open();
        f.choose("user-4", "shops");
        // The dialog's shop boxes may appear after choose() has settled, so they are awaited
        // before use.
        QTRY_VERIFY(f.harness.find<QCheckBox>("boutique-s3"));
        // Unticking and ticking again changes nothing.
        f.harness.find<QCheckBox>("boutique-s1")->setChecked(false);
        f.harness.find<QCheckBox>("boutique-s1")->setChecked(true);
        // s3 is ticked before s2, against the listing order, so the order of the requests shows
        // that ticks decide it.
        f.harness.find<QCheckBox>("boutique-s3")->setChecked(true);
        f.harness.find<QCheckBox>("boutique-s2")->setChecked(true);
        f.answer("boutiques-enregistrer");
        // Each write becomes one string of method, path below the list and shop, such as "POST
        // /user-4/shops s3". A single comparison then checks number, order, target and body, and
        // shows that s1 was not sent again.
        QStringList writes;
        for (const RecordedRequest& r : f.t.server.requests())
            if (r.method != "GET")
                writes << r.method + " " + r.path.mid(usersPath.size()) + " "
                        + r.json().toObject().value("shopId").toString();
        QCOMPARE(writes, (QStringList { "POST /user-4/shops s3", "POST /user-4/shops s2" }));
        // Two grants lead to a single reload, made after the last of them.
        QCOMPARE(f.t.server.count("GET", usersPath), 2);

        // Drops the grants above, so that writes() counts only what follows.
        f.t.server.clearRequests();
        f.choose("user-3", "shops");
        QTRY_VERIFY(f.harness.find<QCheckBox>("boutique-s2"));
        // user-3 already has s1 and s2. Taking s2 out and putting it back leaves the same set, so
        // saving must send nothing even if the order of the ticks has changed.
        f.harness.find<QCheckBox>("boutique-s2")->setChecked(false);
        f.harness.find<QCheckBox>("boutique-s2")->setChecked(true);
        f.answer("boutiques-enregistrer");
        QCOMPARE(f.writes(), 0);
    }

    void theFirstFailedShopChangeStopsTheRestWithoutReload()
    {
        Fixture f;
        f.change = FakeResponse::json(QJsonObject { { "message", "Boutique fermée." } }, 409);
        f.open();
        f.choose("user-2", "shops");
        QTRY_VERIFY(f.harness.find<QCheckBox>("boutique-s3"));
        // user-2 has no shop, so two grants are due, s3 and then s1. The refusal of s3 must keep
        // s1 from being sent, hence one write.
        f.harness.find<QCheckBox>("boutique-s3")->setChecked(true);
        f.harness.find<QCheckBox>("boutique-s1")->setChecked(true);
        f.answer("boutiques-enregistrer");
        QCOMPARE(f.writes(), 1);
        QCOMPARE(f.snackBar(), "Boutique fermée.");
        // Still the GET from open(): a refused change leaves the list as it was loaded.
        QCOMPARE(f.t.server.count("GET", usersPath), 1);
    }

    void ownAccountDialogsWarn_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("role") << "role"
                              << "Le changement s'appliquera immédiatement à votre session."
                              << "role-annuler";
        QTest::newRow("deactivate") << "deactivate"
                                    << "Attention : il s'agit de votre propre compte. Vous serez déconnecté."
                                    << "confirmation-annuler";
        QTest::newRow("contact") << "contact"
                                 << "C’est votre propre compte : vous serez déconnecté"
                                 << "contact-annuler";
    }
    void ownAccountDialogsWarn()
    {
        QFETCH(QString, option);
        QFETCH(QString, warning);
        QFETCH(QString, cancel);
        Fixture f;
        f.open();
        f.choose("user-3", option);
        // The same dialog opened for someone else comes first and must not warn; without this, a
        // warning shown to everybody would pass.
        QVERIFY(!f.harness.shows(warning));
        // Closes this dialog before the next one opens, so the later search cannot find its
        // widgets.
        f.answer(cancel);
        f.choose("user-1", option);
        QVERIFY(f.harness.shows(warning));
        f.answer(cancel);
        QCOMPARE(f.writes(), 0);
    }

    void passwordResetNeedsEightCharactersAndDoesNotReload()
    {
        Fixture f;
        f.open();
        f.choose("user-2", "reset-password");
        f.type("nouveau-mot-de-passe", "1234567");
        // A plain click, because the dialog refuses seven characters and the action does not end.
        QVERIFY(f.harness.click("mot-de-passe-reinitialiser"));
        QVERIFY(f.harness.shows("Au moins 8 caractères"));
        QCOMPARE(f.writes(), 0);
        // Eight spaces are accepted: the length is taken without trimming, unlike names and
        // contact details, where outer spaces are dropped.
        f.type("nouveau-mot-de-passe", "        ");
        f.answer("mot-de-passe-reinitialiser");
        QCOMPARE(f.t.server.requestsTo("POST", usersPath + "/user-2/reset-password").size(), 1);
        // user-2 has no name, so the phone stands in for it in the message.
        QCOMPARE(f.snackBar(), "Mot de passe de 699123456 réinitialisé.");
        QCOMPARE(f.t.server.count("GET", usersPath), 1);
    }

    void failuresShowTheServerWordsOrTheActionsText_data()
    {
        // Sets up the table's columns, so it has to come before the row added below. The text
        // given is the one expected when the server supplies no words of its own.
        EchecDEnvoi::table("Impossible de désactiver ce compte. Vérifiez votre connexion et réessayez.");
        QTest::newRow("message") << true << FakeResponse::json(QJsonObject { { "message", "Action refusée." } }, 403)
                                 << "Action refusée.";
    }
    void failuresShowTheServerWordsOrTheActionsText()
    {
        const EchecDEnvoi echec = EchecDEnvoi::ligne();
        Fixture f;
        // Set before the action is confirmed, since the handler reads it when the request arrives.
        f.change = echec.answer;
        f.open();
        f.choose("user-2", "deactivate");
        f.answer("confirmation-confirmer");
        QCOMPARE(f.snackBar(), echec.message);
        QCOMPARE(f.t.server.count("GET", usersPath), 1);
    }

    void offlineTheContactChangeSaysWhyAndOthersTheirText()
    {
        Fixture f;
        f.open();
        // Switched off only after open(), so the list is already loaded and only the changes meet
        // the lost connection.
        f.t.connectivity.setOnline(false);
        f.choose("user-3", "contact");
        // The fields are left as they were, yet the save still gets as far as reporting the lost
        // connection.
        f.answer("contact-enregistrer");
        QCOMPARE(f.snackBar(), "Hors ligne : impossible de changer l'identifiant de connexion.");
        // Removes the contact message, so the text read next can only be the one for renaming.
        f.harness.navigator()->hideCurrentSnackBar();
        f.choose("user-3", "rename");
        f.type("renommer-prenom", "Paul");
        f.answer("renommer-enregistrer");
        QCOMPARE(f.snackBar(), "Impossible de renommer. Vérifiez votre connexion et réessayez.");
        QCOMPARE(f.writes(), 0);
    }

    void theInvitationScreenReloadsTheListOnlyWhenSomeoneWasInvited()
    {
        Fixture f;
        f.open();
        QVERIFY(f.harness.click("inviter"));
        auto* invite = qobject_cast<InviteUserScreen*>(f.harness.navigator()->top());
        QVERIFY(invite);
        // Closed without a result, which stands for leaving the invitation screen with nobody
        // invited.
        f.harness.navigator()->close(invite);
        f.harness.settle();
        QCOMPARE(f.t.server.count("GET", usersPath), 1);
        QVERIFY(f.harness.click("inviter"));
        // Created before the close that starts the reload, so its end cannot be missed.
        QSignalSpy loaded(f.screen.data(), &UserManagementScreen::chargementTermine);
        // An empty user is enough: what triggers the reload is that a result is present, not what
        // it holds.
        f.harness.navigator()->close(f.harness.navigator()->top(), QVariant::fromValue(AppUser {}));
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        QCOMPARE(f.t.server.count("GET", usersPath), 2);

        QVERIFY(f.harness.click("journal-activite"));
        QVERIFY(qobject_cast<ActivityLogScreen*>(f.harness.navigator()->top()));
    }

    void aFailedLoadShowsItsTextUntilARefreshSucceeds()
    {
        Fixture f;
        // The body carries a message, but a failed load shows the screen's own text instead,
        // unlike a failed action, which quotes the server.
        f.list = FakeResponse::json(QJsonObject { { "message", "x" } }, 500);
        f.screen = new UserManagementScreen(f.t.container, "org-1");
        QSignalSpy loaded(f.screen.data(), &UserManagementScreen::chargementTermine);
        f.harness.show(f.screen);
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows("Impossible de charger les utilisateurs. Vérifiez votre connexion."));
        f.list = FakeResponse::json(staff());
        // Forgets the signal of the failed load; otherwise the check after the click would take it
        // for the end of the refresh and skip the wait.
        loaded.clear();
        QVERIFY(f.harness.click("actualiser"));
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(!f.harness.shows("Impossible de charger les utilisateurs."));
        // The card's menu button shows that the list has taken the place of the error, not merely
        // that the error is gone.
        QVERIFY(f.harness.find<QToolButton>("options-user-3")->isVisible());
    }
};

QUARNET_TEST(TestUserManagementScreen)

} // namespace tst_user_management_screen

#include "tst_user_management_screen.moc"
