/*
 * Walks through the administration as a user would, from the menu of the home screen to an
 * invitation or the activity log, with a fake server and recorded links. Fixture sets up the
 * server's answers and the menu entry first, then opens the menu and waits for the user list. One
 * test sends an invitation through each share button and decodes the link to prove the text
 * survives. The other loads a second log page and checks that the scroll position holds.
 */
#include "boutique_de_test.h"
#include "features/administration/domain/invitation_share_text.h"
#include "features/administration/presentation/activity_log_screen.h"
#include "features/administration/presentation/administration_menu_entry.h"
#include "features/administration/presentation/invite_user_screen.h"
#include "features/administration/presentation/user_management_screen.h"
#include "features/shop/presentation/cadre_d_accueil.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/share_sheet.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "utilisateur_de_test.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace tst_administration_from_menu {

namespace {

const QString usersPath = "/api/organizations/org-1/users";
const QString logPath = "/api/organizations/org-1/activity-log";
// Contains characters that have a meaning in a link. Left unencoded, %20 and + would each be read
// as a space and & would end the value, so a link built carelessly fails the comparison.
const QString password = "Zel%2026!+&x";

// The text a link carries, decoded as a messaging application reads it.
QString carried(const QUrl& url, const QString& key)
{
    // Works on the encoded bytes because QUrlQuery doesn't read + as a space, and that reading is
    // the one to be tested here.
    const QByteArray encoded = url.toEncoded();
    const QByteArray marker = key.toLatin1() + '=';
    const qsizetype at = encoded.indexOf(marker);
    if (at < 0)
        return {};
    QByteArray value = encoded.mid(at + marker.size());
    // The value runs to the next & or, for the last parameter, to the end of the link.
    value = value.left(value.indexOf('&') < 0 ? value.size() : value.indexOf('&'));
    // The + signs are replaced before percent-decoding: a%2Bb+c becomes « a+b c ». In the other
    // order the real plus would turn into a space too.
    return QUrl::fromPercentEncoding(value.replace('+', ' '));
}

QJsonArray logPage(int count, int from)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(QJsonObject { { "id", QString("log-%1").arg(from + i) }, { "actorUserId", "user-1" },
            { "actorFirstName", "Awa" }, { "action", "USER_RENAMED" }, { "occurredAt", "2026-02-03T07:05:00Z" } });
    return entries;
}

struct Fixture : SignedInScreenFixture
{
    Fixture()
    {
        // The answers are in place before the home screen is shown, since the screens opened from
        // it read them while the constructor is still running.
        t.server.on("GET", "/api/organizations/org-1/shops",
            FakeResponse::json(QJsonArray { boutiqueJson("s1", "Marché"), boutiqueJson("s2", "Akwa") }));
        t.server.on("GET", usersPath,
            FakeResponse::json(QJsonArray { utilisateurJson("user-1", "OWNER", { { "firstName", "Awa" } }),
                utilisateurJson(
                    "user-2", "EMPLOYEE", { { "firstName", "Jean" }, { "shopIds", QJsonArray { "s1" } } }) }));
        // This answer is the same whatever was posted, so the test has to check the posted body
        // separately.
        t.server.on("POST", usersPath,
            FakeResponse::json(
                utilisateurJson("user-9", "EMPLOYEE", { { "firstName", "Léa" }, { "phone", "+237699112233" } }), 201));
        for (const QString method : { "PUT", "POST", "DELETE" })
            t.server.on(method, usersPath + "/*", FakeResponse::json(utilisateurJson("user-2", "EMPLOYEE")));
        // A full page of 50 followed by 5 entries, which makes 55 once both are loaded.
        t.server.on("GET", logPath, [](const RecordedRequest& r) {
            return r.query.queryItemValue("page") == "0" ? FakeResponse::json(logPage(50, 0))
                                                         : FakeResponse::json(logPage(5, 50));
        });
        // The registry has to be filled before the menu opens, because the loop below looks for
        // the Administration tile in it.
        enregistrerAdministration(t.container.read(registreDuMenuProvider));

        Shop s;
        s.id = "s1";
        s.organizationId = "org-1";
        s.name = "Marché";
        harness.show(new CadreDAccueil(t.container, s), CadreDAccueil::routeName);
        QVERIFY(harness.click("menu-plus"));
        QTRY_VERIFY(harness.find("menu-plus-feuille"));
        for (QAbstractButton* tile : harness.find("menu-plus-feuille")->findChildren<QAbstractButton*>())
            if (tile->text() == "Administration")
                QTest::mouseClick(tile, Qt::LeftButton);
        // Also catches a missing tile: the loop then clicks nothing and this wait runs out.
        QTRY_VERIFY(harness.find("user-management-screen"));
        screen = qobject_cast<UserManagementScreen*>(harness.find("user-management-screen"));
        QTRY_VERIFY(!screen->isLoading());
        harness.settle();
    }
    // setText emits textChanged but not textEdited, so a field that listened to the latter alone
    // wouldn't notice this input.
    void type(const QString& field, const QString& text) { harness.find<TextFormField>(field)->edit()->setText(text); }

    QPointer<UserManagementScreen> screen;
};

} // namespace

class TestAdministrationFromMenu : public QObject
{
    Q_OBJECT
private slots:
    void anInvitationSentByEveryLinkArrivesExactly()
    {
        Fixture f;
        QVERIFY(f.harness.click("inviter"));
        // Waits for the shop boxes before the form is filled, since one of them is ticked below.
        QTRY_VERIFY(f.harness.find("invite-boutique-s2"));
        auto* invite = qobject_cast<InviteUserScreen*>(f.harness.navigator()->top());
        QVERIFY(invite);
        f.type("invitePrenom", "Léa");
        // The identifier type is switched to telephone before the phone field is filled.
        f.harness.find<DropdownFormField>("inviteTypeIdentifiant")->setValue(QString("telephone"));
        f.harness.settle();
        f.type("invitePhoneField", "699112233");
        f.type("inviteMotDePasse", password);
        f.harness.find<QCheckBox>("invite-boutique-s2")->setChecked(true);
        QVERIFY(f.harness.click("inviter-envoyer"));
        QTRY_VERIFY(f.harness.find("invitationShare"));
        // Just the ticked shop is sent, by its id; the shared text below names it « Akwa »
        // instead.
        QCOMPARE(f.t.server.requestsTo("POST", usersPath).last().json().toObject().value("shopIds").toArray(),
            QJsonArray { "s2" });

        // Uses the application's own function, so this test checks the transport and not the
        // wording. The number typed without a prefix is expected with +237.
        const QString expected
            = invitationShareText("Léa", "+237699112233", password, "EMPLOYEE", QStringList { "Akwa" });
        // Each button is paired with the query parameter that carries the text in its kind of
        // link.
        const QList<QPair<QString, QString>> channels { { "partage-whatsapp", "text" }, { "partage-sms", "body" },
            { "partage-email", "body" } };
        for (const auto& [button, key] : channels) {
            QVERIFY(f.harness.click("invitationShare"));
            QTRY_VERIFY(f.harness.find(button));
            QVERIFY(f.harness.click(button));
            f.harness.settle();
            QCOMPARE(carried(f.t.links.links.last(), key), expected);
        }
        // One link for each button, so no click opened two. The e-mail came last, which is why the
        // subject is read from the last link.
        QCOMPARE(f.t.links.links.size(), 3);
        QCOMPARE(carried(f.t.links.links.last(), "subject"), "Votre compte Zelvora");
        QVERIFY(f.t.links.links.first().toString().startsWith("https://wa.me/"));
        QVERIFY(f.harness.find("invitationDone")); // the dialog stays for another share

        QVERIFY(f.harness.click("invitationDone"));
        // Closing the dialog leaves the invitation form as well and returns to the user list.
        QTRY_VERIFY(f.harness.navigator()->top() == f.screen.data());
    }

    void theActivityLogLoadsASecondPageWithoutMovingTheView()
    {
        Fixture f;
        QVERIFY(f.harness.click("journal-activite"));
        QTRY_VERIFY(f.harness.find("charger-plus"));
        auto* log = qobject_cast<ActivityLogScreen*>(f.harness.navigator()->top());
        QVERIFY(log);
        f.harness.settle();
        QScrollBar* bar = f.harness.find<QScrollArea>("journal-liste")->verticalScrollBar();
        // Makes sure the list is long enough for the position chosen below to lie well away from
        // the top.
        QVERIFY(bar->maximum() > 600);
        // Stops 200 short of the end, so a jump to the top or to the new end would both change the
        // value.
        bar->setValue(bar->maximum() - 200);
        const int where = bar->value();

        QSignalSpy read(log, &ActivityLogScreen::lectureTerminee);
        QVERIFY(f.harness.click("charger-plus"));
        if (read.isEmpty())
            QVERIFY(read.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QTRY_COMPARE(f.harness.window()->findChildren<QWidget*>("journal-entree").size(), 55);
        // Looked up again, so the check holds even if loading replaced the scroll area.
        QScrollBar* after = f.harness.find<QScrollArea>("journal-liste")->verticalScrollBar();
        // Retried because the scroll range is updated when the new cards are laid out, which may
        // come after the answer.
        QTRY_COMPARE(after->value(), where);
        QCOMPARE(f.t.server.requestsTo("GET", logPath).last().query.queryItemValue("page"), "1");
    }
};

QUARNET_TEST(TestAdministrationFromMenu)

} // namespace tst_administration_from_menu

#include "tst_administration_from_menu.moc"
