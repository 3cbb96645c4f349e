/*
 * Drives the forgotten-password, code entry and change-password screens against a fake server, and
 * checks what the user reads, what is sent and which screens remain open. A test sets the server's
 * answers first, then shows a screen, fills its fields by key and submits, because the answer must
 * be in place before the request leaves. Fixture adds helpers for the submit-and-wait step and for
 * reading the error in the action bar. Server, session and navigator all hang off that fixture,
 * and a new one is built for each run, so no request or token carries over from one data row to
 * the next.
 */
#include "auth_screens.h"
#include "features/auth/presentation/change_password_screen.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "in_memory_secure_store.h"
#include "shared/widgets/form_action_bar.h"
#include "test_registry.h"

namespace tst_password_screens {

namespace {

struct Fixture : AuthScreens
{
    // Sign-in, then the forgot-password screen on top, as the user gets there.
    void openForgot()
    {
        // The sign-in screen stays underneath, so the forgotten-password screen sits at depth 2
        // and the code screen opened from it at depth 3.
        harness.show(new LoginScreen(t.container));
        harness.click("loginForgotPassword");
    }
    // Gives null when the top screen is not a password form, as happens once a success has brought
    // the sign-in screen back. Tests call it while the form is still expected on top.
    PasswordFormPage* page() const { return qobject_cast<PasswordFormPage*>(harness.navigator()->top()); }
    void send()
    {
        // Taken before the click, because a successful submit can close the page and page() would
        // then look at another screen. QPointer turns null when the page is deleted, so the wait
        // below never reads a dead object.
        QPointer<PasswordFormPage> sending = page();
        harness.click("passwordSubmit");
        // Ends in three cases: the form refused the input and never became busy, the answer came
        // and the page stayed, or the page was deleted on success.
        QTRY_VERIFY(!sending || !sending->isBusy());
        harness.settle();
    }
    QString actionBarError() const
    {
        // A missing or hidden label reads as an empty string, so text left in a label that is no
        // longer visible does not count as an error shown to the user.
        QWidget* error = harness.find("app-error-text");
        return error && error->isVisible() ? qobject_cast<QLabel*>(error)->text() : QString();
    }
};

} // namespace

class TestPasswordScreens : public QObject
{
    Q_OBJECT
private slots:
    void forgottenPasswordLeadsToTheCodeAndBackToSignInAlone()
    {
        // Nothing is typed before the first submit, so the empty identifier must be refused by the
        // form itself; the zero request count shows that the server was not asked.
        Fixture f;
        f.t.server.on("POST", "/api/auth/forgot-password", FakeResponse::empty(204));
        f.t.server.on("POST", "/api/auth/reset-password", FakeResponse::empty(204));
        f.openForgot();
        QVERIFY(f.harness.shows("Mot de passe oublié"));
        QVERIFY(f.harness.shows("si un compte existe, un code de réinitialisation vous sera envoyé."));
        f.send();
        QCOMPARE(f.errorOf("forgotIdentifierField"), "Champ obligatoire");
        QCOMPARE(f.t.server.requests().size(), 0);

        // The spaces around the address must be gone from the request body, and from the sentence
        // on the next screen.
        f.type("forgotIdentifierField", " inconnu@example.com ");
        // Submits with the Return key instead of the button, so this path is covered too. It
        // bypasses send(), hence the polling comparison that follows.
        QTest::keyClick(f.harness.find<TextFormField>("forgotIdentifierField")->edit(), Qt::Key_Return);
        QTRY_COMPARE(f.topName(), "resetPasswordScreen");
        // The whole object is compared, so an extra key in the body would fail as well as a wrong
        // value.
        QCOMPARE(f.t.server.requestsTo("POST", "/api/auth/forgot-password")[0].json().toObject(),
            (QJsonObject { { "identifier", "inconnu@example.com" } }));
        // Sign-in, forgotten password and code entry are stacked at this point.
        QCOMPARE(f.harness.navigator()->depth(), 3);
        QVERIFY(f.harness.shows("Si un compte existe pour inconnu@example.com, un code à 6 chiffres a été envoyé."));

        f.type("resetCodeField", "123456");
        f.type("resetPasswordField", "nouveau-secret");
        f.type("resetConfirmField", "nouveau-secret");
        f.send();
        // The identifier was not typed again on this screen: it has to be carried over from the
        // previous one.
        QCOMPARE(f.t.server.requestsTo("POST", "/api/auth/reset-password")[0].json().toObject(),
            (QJsonObject {
                { "identifier", "inconnu@example.com" }, { "code", "123456" }, { "newPassword", "nouveau-secret" } }));
        QCOMPARE(f.topName(), "loginScreen");
        // Success removes both password screens, not just the top one: depth goes from 3 to 1, and
        // maybePop() returning false confirms that no screen is left to go back to.
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QVERIFY(!f.harness.navigator()->maybePop());
        QCOMPARE(f.snackBar(), "Mot de passe réinitialisé. Connectez-vous avec votre nouveau mot de passe.");
    }

    // The rows cover both sides of the six-digit rule. A blank code gets the required-field
    // message and not the format one, and an empty expected error means that the code is accepted.
    void resetCodeIsSixDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("five digits") << "12345"
                                     << "Le code doit contenir exactement 6 chiffres";
        QTest::newRow("a letter") << "12a456"
                                  << "Le code doit contenir exactement 6 chiffres";
        QTest::newRow("blank") << "   "
                               << "Champ obligatoire";
        QTest::newRow("seventh is dropped") << "1234567"
                                            << "";
    }
    void resetCodeIsSixDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        Fixture f;
        f.harness.show(new ResetPasswordScreen(f.t.container, "690000000"));
        auto* code = f.harness.find<TextFormField>("resetCodeField");
        code->edit()->setFocus();
        // Typed key by key so that the field's length limit acts as it does for a user. "1234567"
        // leaves min(7, 6) = 6 characters and passes, while "12a456" keeps all 6 characters,
        // letter included, and is refused on submit.
        QTest::keyClicks(code->edit(), typed);
        f.send();
        QCOMPARE(code->text().size(), qMin<qsizetype>(typed.size(), 6));
        QCOMPARE(f.errorOf("resetCodeField"), error);
    }

    // Every row breaks exactly one rule, so one of the two expected errors is empty. An empty
    // password with an equally empty confirmation is reported on the password field alone, and
    // "12345678" against "12345678 " shows that passwords are compared without trimming.
    void newPasswordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmationError");
        QTest::newRow("seven") << "1234567"
                               << "1234567"
                               << "Au moins 8 caractères"
                               << "";
        QTest::newRow("trailing space") << "12345678"
                                        << "12345678 "
                                        << ""
                                        << "Les mots de passe ne correspondent pas";
        QTest::newRow("empty") << ""
                               << ""
                               << "Champ obligatoire"
                               << "";
    }
    void newPasswordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmationError);
        Fixture f;
        f.harness.show(new ChangePasswordScreen(f.t.container));
        f.type("changeCurrentField", "ancien");
        f.type("changeNewField", password);
        f.type("changeConfirmField", confirmation);
        f.send();
        QCOMPARE(f.errorOf("changeNewField"), passwordError);
        QCOMPARE(f.errorOf("changeConfirmField"), confirmationError);
        // Since every row is invalid, a request here would mean that the form was sent in spite of
        // its errors.
        QCOMPARE(f.t.server.requests().size(), 0);
    }

    // The screen column picks the form: 0 for forgotten password, 1 for code entry, 2 for change.
    // The rule is the same for the three: no answer gives the connection text, a message from the
    // server is shown as it is, and a missing or blank message gives the screen's own fallback
    // sentence.
    void failureTextFollowsTheRule_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("shown");
        const QString unreachable = "Serveur injoignable. Vérifiez votre connexion et réessayez.";
        const auto message = FakeResponse::json(QJsonObject { { "message", "Code expiré." } }, 400);
        // An empty message must count as no message, otherwise the user would see an empty error.
        const auto blank = FakeResponse::json(QJsonObject { { "message", "" } }, 400);
        QTest::newRow("forgot, no answer") << 0 << FakeResponse::dropped() << unreachable;
        QTest::newRow("forgot, message") << 0 << message << "Code expiré.";
        QTest::newRow("forgot, other") << 0 << FakeResponse::empty(500)
                                       << "Impossible d'envoyer le code. Vérifiez votre connexion et réessayez.";
        QTest::newRow("reset, no answer") << 1 << FakeResponse::dropped() << unreachable;
        QTest::newRow("reset, message") << 1 << message << "Code expiré.";
        QTest::newRow("reset, blank message")
            << 1 << blank << "Impossible de réinitialiser le mot de passe. Vérifiez votre connexion et réessayez.";
        QTest::newRow("change, no answer") << 2 << FakeResponse::dropped() << unreachable;
        QTest::newRow("change, message") << 2 << message << "Code expiré.";
        QTest::newRow("change, other")
            << 2 << FakeResponse::empty(403)
            << "Impossible de changer le mot de passe. Vérifiez votre connexion et réessayez.";
    }
    void failureTextFollowsTheRule()
    {
        QFETCH(int, screen);
        QFETCH(FakeResponse, response);
        QFETCH(QString, shown);
        Fixture f;
        // The session is opened so that the last check can show that a refused request, even the
        // 403 row, leaves the access token in place.
        f.t.signIn();
        // The three routes get the same answer, so the branches below have only a screen and its
        // valid input to choose.
        for (const char* path : { "/api/auth/forgot-password", "/api/auth/reset-password", "/api/me/password" })
            f.t.server.on("POST", path, response);
        if (screen == 0) {
            f.harness.show(new ForgotPasswordScreen(f.t.container));
            f.type("forgotIdentifierField", "awa@example.com");
        } else if (screen == 1) {
            f.harness.show(new ResetPasswordScreen(f.t.container, "awa@example.com"));
            f.type("resetCodeField", "123456");
            f.type("resetPasswordField", "nouveau-secret");
            f.type("resetConfirmField", "nouveau-secret");
        } else {
            f.harness.show(new ChangePasswordScreen(f.t.container));
            f.type("changeCurrentField", "ancien");
            f.type("changeNewField", "nouveau-secret");
            f.type("changeConfirmField", "nouveau-secret");
        }
        // Noted before sending, to check afterwards that a failure keeps the user on the same
        // form.
        const QString before = f.topName();
        f.send();
        QCOMPARE(f.actionBarError(), shown);
        QCOMPARE(f.topName(), before);
        QVERIFY(!f.page()->isBusy());
        // Proves that the text came from a server exchange and not from a form that refused to
        // send.
        QVERIFY(!f.t.server.requests().isEmpty());
        QCOMPARE(f.accessToken(), std::optional<QString>("access"));
    }

    // The second row makes secure-store writes fail during the sign-out that follows the change.
    // The user must still end on the sign-in screen with the success message.
    void changingSignsOutAndLeavesSignInAlone_data()
    {
        QTest::addColumn<bool>("signOutFails");
        QTest::newRow("signed out") << false;
        QTest::newRow("sign-out fails") << true;
    }
    void changingSignsOutAndLeavesSignInAlone()
    {
        QFETCH(bool, signOutFails);
        Fixture f;
        f.t.signIn();
        f.t.server.on("POST", "/api/me/password", FakeResponse::empty(204));
        f.harness.show(new LoginScreen(f.t.container));
        // A plain label stands between sign-in and the form, so the stack starts at depth 3 and
        // the later depth of 1 shows that this middle screen was removed too.
        f.harness.navigator()->push(new QLabel("Accueil"));
        f.harness.navigator()->push(new ChangePasswordScreen(f.t.container));
        f.harness.settle();
        QVERIFY(f.harness.shows("Changer mon mot de passe"));
        f.type("changeCurrentField", "ancien");
        // "ancien" has 6 characters, under the minimum of 8, so this first submit stays local;
        // "ancien-mdp" has 10 and goes out.
        f.type("changeNewField", "ancien");
        f.type("changeConfirmField", "ancien");
        // Short passwords are refused before anything is sent; the same password as before is not.
        f.send();
        QCOMPARE(f.t.server.requests().size(), 0);
        f.type("changeNewField", "ancien-mdp");
        f.type("changeConfirmField", "ancien-mdp");
        // Set this late so that the sign-in and the screen setup above run with a working store.
        f.t.secureStore->failWrites = signOutFails;
        QTest::keyClick(f.harness.find<TextFormField>("changeConfirmField")->edit(), Qt::Key_Return);
        QTRY_COMPARE(f.topName(), "loginScreen");
        QCOMPARE(f.t.server.requestsTo("POST", "/api/me/password")[0].json().toObject(),
            (QJsonObject { { "currentPassword", "ancien" }, { "newPassword", "ancien-mdp" } }));
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QCOMPARE(f.snackBar(), "Mot de passe changé. Reconnectez-vous avec votre nouveau mot de passe.");
        // The password did change on the server, so a failed sign-out must not be reported as a
        // failed change.
        QVERIFY(!f.harness.shows("Impossible de changer le mot de passe"));
        // With failing writes the token's fate is left unchecked; only the row with a working
        // store expects it to be gone.
        if (!signOutFails)
            QCOMPARE(f.accessToken(), std::nullopt);
    }

    void aClosedScreenDoesNothingMore()
    {
        Fixture f;
        f.t.signIn();
        // The delay leaves time to close the screen while the request is still under way.
        f.t.server.on("POST", "/api/me/password", FakeResponse::empty(204).delayed(100));
        f.harness.show(new QLabel("Accueil"), "accueil");
        f.harness.navigator()->push(new ChangePasswordScreen(f.t.container));
        f.harness.settle();
        f.type("changeCurrentField", "ancien");
        f.type("changeNewField", "nouveau-secret");
        f.type("changeConfirmField", "nouveau-secret");
        f.harness.click("passwordSubmit");
        // Closed right after the click, without send(), which would wait for the answer and miss
        // the case.
        f.harness.navigator()->pop();
        QTRY_COMPARE(f.t.server.count("POST", "/api/me/password"), 1);
        QVERIFY(waitUntilQuiet()); // the answer came and was handed back
        f.harness.settle();
        // The late success must leave the screen below alone: nothing more is popped, no message
        // appears, and the session stays open although the same answer signs out when the form is
        // still there.
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QCOMPARE(f.topName(), QString());
        QCOMPARE(f.snackBar(), QString());
        QCOMPARE(f.accessToken(), std::optional<QString>("access"));
    }
};

QUARNET_TEST(TestPasswordScreens)

} // namespace tst_password_screens

#include "tst_password_screens.moc"
