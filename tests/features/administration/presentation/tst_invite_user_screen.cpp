/*
 * Drives the invitation screen against a fake server and checks what is posted, what the user
 * reads and what the screen hands back on closing. A Fixture registers the routes, pushes the
 * screen and waits for its shops; the test then fills fields, ticks shops, sends, and reads the
 * recorded request back. The POST route looks up its reply when the request arrives, so a test
 * that needs another reply must set it before sending. After a success the screen stays open
 * behind a dialog and closes once that dialog is dismissed.
 */
#include "boutique_de_test.h"
#include "features/administration/presentation/invite_user_screen.h"
#include "json_fields.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "utilisateur_de_test.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_invite_user_screen {

namespace {

const QString usersPath = "/api/organizations/org-1/users";

// Without `extra` the reply is given a first name but no e-mail or phone, which the phone test
// relies on.
QJsonObject created(QJsonObject extra = {})
{
    return utilisateurJson("user-9", "EMPLOYEE", avecChamps({ { "firstName", "Jean" } }, extra));
}

struct Fixture : PushedScreenFixture<InviteUserScreen>
{
    Fixture()
    {
        t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray { boutiqueJson("s1", "Marché"), boutiqueJson("s2", "Akwa") }));
        // Capturing `this` lets a test replace `answer` after the fixture is built; a copy of the
        // reply taken here would ignore that change.
        t.server.on("POST", usersPath, [this](const RecordedRequest&) { return answer; });
        auto* invite = new InviteUserScreen(t.container, "org-1");
        // The spy is attached before the push, so a load that ends during the push is still
        // counted.
        QSignalSpy loaded(invite, &InviteUserScreen::boutiquesChargees);
        push(invite, "Administration");
        // Waits only while the load is pending. Had the signal already fired, a further wait would
        // run to the ceiling and fail.
        if (screen->isLoadingShops() && loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    void type(const QString& field, const QString& text) { harness.find<TextFormField>(field)->edit()->setText(text); }
    void choose(const QString& field, const QString& value)
    {
        harness.find<DropdownFormField>(field)->setValue(value);
        harness.settle();
    }
    void tick(const QString& shopId) { harness.find<QCheckBox>("invite-boutique-" + shopId)->setChecked(true); }
    // Makes the form valid except for the shops. The spaces around the e-mail matter: the request
    // must lose them, while the field must keep them after a refusal.
    void fill()
    {
        type("invitePrenom", "Jean");
        type("inviteEmailField", " jean@boutique.cm ");
        type("inviteMotDePasse", "secret-12");
    }
    // The signal ends refused sends as well as successful ones, so the refusal tests use this too.
    // Local validation tests click the button directly, because nothing is sent.
    void invite() { QVERIFY(harness.clickAndWait("inviter-envoyer", screen.data(), &InviteUserScreen::envoiTermine)); }
    QString error() const { return harness.errorText(); }
    // Call it only after a send: last() needs a non-empty list.
    QJsonObject sent() const { return t.server.requestsTo("POST", usersPath).last().json().toObject(); }

    FakeResponse answer = FakeResponse::json(created({ { "email", "jean@boutique.cm" } }), 201);
};

} // namespace

class TestInviteUserScreen : public QObject
{
    Q_OBJECT
private slots:
    void invalidFieldsAndMissingShopsSendNothing()
    {
        Fixture f;
        // Seven characters, one short of the minimum. The other two fields stay empty, so one
        // click must raise three messages together.
        f.type("inviteMotDePasse", "1234567");
        QVERIFY(f.harness.click("inviter-envoyer"));
        QVERIFY(f.harness.shows("Le prénom est obligatoire."));
        QVERIFY(f.harness.shows("L'e-mail est obligatoire."));
        QVERIFY(f.harness.shows("Le mot de passe doit contenir au moins 8 caractères."));
        f.fill();
        // With the fields valid, this click gets as far as the shop rule. The count below covers
        // both clicks.
        QVERIFY(f.harness.click("inviter-envoyer"));
        QCOMPARE(f.error(), "Cochez au moins une boutique accessible pour ce rôle.");
        QCOMPARE(f.t.server.count("POST", usersPath), 0);
    }

    void invitesAnEmployeeWithTheShopsInTickOrderThenClosesWithTheUser()
    {
        Fixture f;
        f.fill();
        // Ticked against the listing order s1, s2, so ["s2", "s1"] in the body can only come from
        // the order of the ticks.
        f.tick("s2");
        f.tick("s1");
        f.invite();
        const QJsonObject body = f.sent();
        QCOMPARE(body.value("email").toString(), "jean@boutique.cm");
        QVERIFY(!body.contains("phone"));
        QCOMPARE(body.value("password").toString(), "secret-12");
        QCOMPARE(body.value("shopIds").toArray(), (QJsonArray { "s2", "s1" }));
        QVERIFY(f.harness.shows("Un e-mail avec ses identifiants a été envoyé à jean@boutique.cm."));
        QVERIFY(!f.closed);
        // The share sheet leaves the dialog open, so the owner may share again.
        QVERIFY(f.harness.click("invitationShare"));
        QTRY_VERIFY(f.harness.find("partage-copier"));
        QVERIFY(f.harness.click("partage-copier"));
        QVERIFY(QGuiApplication::clipboard()->text().contains("secret-12"));
        QVERIFY(f.harness.find("invitation-creee-dialog")->isVisible());
        QVERIFY(f.harness.click("invitationDone"));
        QTRY_VERIFY(f.closed);
        // The id is in the server's reply and nowhere in the form, so the result is the created
        // user and not the typed values.
        QCOMPARE(f.result->value<AppUser>().id, "user-9");
    }

    void byPhoneOnlyThePhoneIsSentAndTheEmailIsKept()
    {
        Fixture f;
        f.answer = FakeResponse::json(created(), 201);
        f.fill();
        // The e-mail typed by fill() is still in the field that gets hidden. Its absence from the
        // request therefore comes from the chosen identifier type, not from an empty field.
        f.choose("inviteTypeIdentifiant", "telephone");
        QVERIFY(!f.harness.find<TextFormField>("inviteEmailField")->isVisible());
        f.type("invitePhoneField", " 699 12 34 56 ");
        f.tick("s1");
        f.invite();
        const QJsonObject body = f.sent();
        QVERIFY(!body.contains("email"));
        // Only the outer spaces go; the grouping inside the number is sent as typed.
        QCOMPARE(body.value("phone").toString(), "699 12 34 56");
        // The server gave no phone back: the one typed is in the dialog's text.
        QVERIFY(f.harness.shows("Envoyez-lui maintenant ses identifiants par WhatsApp ou SMS"));
        QVERIFY(f.harness.click("invitationDone"));
        QTRY_VERIFY(f.closed);
    }

    void anOwnerGetsNoShops()
    {
        Fixture f;
        // Ticked while the box is still offered, so the empty array below shows that an owner's
        // request leaves existing ticks out.
        f.tick("s1");
        f.choose("inviteRole", "OWNER");
        QVERIFY(!f.harness.find<QCheckBox>("invite-boutique-s1")->isVisible());
        f.fill();
        f.invite();
        QCOMPARE(f.sent().value("shopIds").toArray(), QJsonArray {});
        QVERIFY(f.harness.click("invitationDone"));
        QTRY_VERIFY(f.closed);
    }

    void ticksSurviveARoundTripThroughOwner()
    {
        Fixture f;
        f.tick("s2");
        f.choose("inviteRole", "OWNER");
        f.choose("inviteRole", "EMPLOYEE");
        QVERIFY(f.harness.find<QCheckBox>("invite-boutique-s2")->isChecked());
        // s1 was not ticked before, so coming back must restore the earlier choice rather than
        // tick the whole list.
        QVERIFY(!f.harness.find<QCheckBox>("invite-boutique-s1")->isChecked());
    }

    void refusalsShowTheServerWordsAndKeepTheForm_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << FakeResponse::json(QJsonObject { { "message", "E-mail déjà utilisé." } }, 409)
                                 << "E-mail déjà utilisé.";
        // A dropped connection carries no message to quote, so the screen falls back on its own
        // text.
        QTest::newRow("no answer") << FakeResponse::dropped()
                                   << "Impossible d'inviter cet utilisateur. Vérifiez votre connexion et réessayez.";
    }
    void refusalsShowTheServerWordsAndKeepTheForm()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        Fixture f;
        f.answer = answer;
        f.fill();
        f.tick("s1");
        f.invite();
        QCOMPARE(f.error(), message);
        QVERIFY(!f.closed);
        QCOMPARE(f.harness.find<TextFormField>("inviteEmailField")->text(), " jean@boutique.cm ");
    }
};

QUARNET_TEST(TestInviteUserScreen)

} // namespace tst_invite_user_screen

#include "tst_invite_user_screen.moc"
