/*
 * Tests the login screen from its form to the page that follows, with the fake server standing
 * behind it. The fixture extends AuthScreens, shows the screen and offers a signIn that fills both
 * fields, clicks and waits for the attempt to end. The tests look at what is sent, at the message
 * for each kind of failure, at the form being locked while a request runs, and at the links to the
 * other screens.
 */
#include "auth_screens.h"
#include "features/auth/presentation/login_screen.h"
#include "shared/widgets/loading_filled_button.h"
#include "test_registry.h"

#include <QPushButton>

namespace tst_login_screen {

namespace {

struct Fixture : AuthScreens
{
    Fixture()
    {
        screen = new LoginScreen(t.container);
        harness.show(screen);
    }
    void signIn(const QString& identifier, const QString& password)
    {
        type("loginIdentifierField", identifier);
        type("loginPasswordField", password);
        harness.click("loginButton");
        // A success may destroy the screen and a failure leaves it idle, so either one ends the
        // wait. The pointer is tested first, as it is null in the first case.
        QTRY_VERIFY(!screen || !screen->isBusy());
        harness.settle();
    }
    // A hidden label gives an empty string as well, so text left over from an earlier attempt does
    // not count as an error on display.
    QString error() const
    {
        auto* label = harness.find<QLabel>("loginError");
        return label && label->isVisible() ? label->text() : QString();
    }
    // Turns null when the navigator drops the screen after a successful sign-in.
    QPointer<LoginScreen> screen;
};

} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT
private slots:
    void showsItsForm()
    {
        Fixture f;
        for (const char* text : { "Votre boutique. Sous contrôle.", "E-mail ou téléphone", "Mot de passe",
                 "Mot de passe oublié ?", "Se connecter", "Pas encore de compte ? Créer une organisation" })
            QVERIFY2(f.harness.shows(QString::fromUtf8(text)), text);
        QVERIFY(!f.harness.find<QLabel>("loginLogo")->pixmap().isNull());
        QVERIFY(!f.harness.find("app-bar"));
    }

    void signsInAndOpensTheShops()
    {
        Fixture f;
        f.t.server.on("POST", "/api/auth/login", AuthScreens::signedIn());
        // The spaces are there to tell the two fields apart: the identifier is sent trimmed, while
        // the password goes out exactly as typed, since a space may belong to it.
        f.signIn("  awa@example.com ", " mot de passe ");
        const auto requests = f.t.server.requestsTo("POST", "/api/auth/login");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].json().toObject(),
            (QJsonObject { { "identifier", "awa@example.com" }, { "password", " mot de passe " } }));
        QCOMPARE(f.accessToken(), std::optional<QString>("a-1"));
        QCOMPARE(f.pushStarts, 1);
        QCOMPARE(f.topName(), "shop-switcher");
        // The shops replace the login page instead of covering it, so there is no way back to the
        // form.
        QCOMPARE(f.harness.navigator()->depth(), 1);
    }

    // The screen does not check the fields itself: the request leaves with two empty strings and
    // the server decides.
    void emptyFieldsAreSentAsTheyAre()
    {
        Fixture f;
        f.t.server.on("POST", "/api/auth/login", FakeResponse::json(QJsonObject {}, 400));
        f.signIn("", "");
        QCOMPARE(f.t.server.requestsTo("POST", "/api/auth/login")[0].json().toObject(),
            (QJsonObject { { "identifier", "" }, { "password", "" } }));
    }

    // A readable message from the server wins whatever the status, even 503. Without one, 400 and
    // 401 give the incorrect-credentials text, while 408, 429, 500 and 503 give the general one,
    // because they say nothing about the password.
    void failureIsShownAndTheFormKept_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("shown");
        const QString incorrect = "Identifiant ou mot de passe incorrect.";
        const QString unexpected = "Une erreur inattendue est survenue.";
        QTest::newRow("server message") << FakeResponse::json(QJsonObject { { "message", "Compte désactivé." } }, 403)
                                        << "Compte désactivé.";
        QTest::newRow("empty body") << FakeResponse::empty(401) << incorrect;
        // A message made of spaces counts as none, and so does one that is not text in the row
        // below.
        QTest::newRow("blank message") << FakeResponse::json(QJsonObject { { "message", "  " } }, 401) << incorrect;
        QTest::newRow("message not text") << FakeResponse::json(QJsonObject { { "message", 12 } }, 400) << incorrect;
        QTest::newRow("server failure") << FakeResponse::empty(500) << unexpected;
        QTest::newRow("unavailable") << FakeResponse::empty(503) << unexpected;
        QTest::newRow("time-out answer") << FakeResponse::empty(408) << unexpected;
        QTest::newRow("too many") << FakeResponse::empty(429) << unexpected;
        QTest::newRow("server failure with message")
            << FakeResponse::json(QJsonObject { { "message", "Maintenance en cours." } }, 503)
            << "Maintenance en cours.";
        QTest::newRow("no answer") << FakeResponse::dropped()
                                   << "Serveur injoignable. Vérifiez votre connexion et réessayez.";
        // The answer has no accessToken, so no session can be opened from it and it is treated as
        // a failure.
        QTest::newRow("malformed answer") << FakeResponse::json(QJsonObject { { "refreshToken", "r" } }) << unexpected;
    }
    void failureIsShownAndTheFormKept()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, shown);
        Fixture f;
        f.t.server.on("POST", "/api/auth/login", response);
        f.signIn("awa@example.com", "mauvais");
        QCOMPARE(f.error(), shown);
        QCOMPARE(f.topName(), "loginScreen");
        QCOMPARE(f.harness.find<TextFormField>("loginIdentifierField")->text(), "awa@example.com");
        QCOMPARE(f.harness.find<TextFormField>("loginPasswordField")->text(), "mauvais");
        QCOMPARE(f.pushStarts, 0);
        // A failed attempt must leave nothing behind: no stored token and, just above, no push
        // registration.
        QCOMPARE(f.accessToken(), std::nullopt);
        QVERIFY(f.harness.find<QPushButton>("loginButton")->isEnabled());

        // The next attempt clears the line while it runs and succeeds.
        f.t.server.on("POST", "/api/auth/login", AuthScreens::signedIn());
        // Runs on the same screen, to show that a failure does not block the next attempt.
        f.signIn("awa@example.com", "bon");
        QCOMPARE(f.topName(), "shop-switcher");
    }

    void oneSignInAtATime()
    {
        Fixture f;
        // The delay keeps the first request pending while the checks and the second attempts below
        // take place.
        f.t.server.on("POST", "/api/auth/login", AuthScreens::signedIn().delayed(150));
        f.type("loginIdentifierField", "awa@example.com");
        f.type("loginPasswordField", "secret");
        QLineEdit* password = f.harness.find<TextFormField>("loginPasswordField")->edit();
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(f.screen->isBusy());
        QVERIFY(f.harness.find<LoadingFilledButton>("loginButton")->busyIndicatorShown());
        QVERIFY(!f.harness.find<QPushButton>("loginForgotPassword")->isEnabled());
        QVERIFY(!f.harness.find<QPushButton>("loginGoToRegister")->isEnabled());
        // Both ways of submitting are tried again during the request, by key and by button; the
        // final count of 1 shows that neither sent anything.
        QTest::keyClick(password, Qt::Key_Return);
        f.harness.click("loginButton");
        QTRY_COMPARE(f.topName(), "shop-switcher");
        QCOMPARE(f.t.server.count("POST", "/api/auth/login"), 1);
    }

    void returnInTheIdentifierMovesToThePassword()
    {
        Fixture f;
        QLineEdit* identifier = f.harness.find<TextFormField>("loginIdentifierField")->edit();
        identifier->setFocus();
        QTest::keyClick(identifier, Qt::Key_Return);
        QVERIFY(f.harness.find<TextFormField>("loginPasswordField")->edit()->hasFocus());
        // Return in the first field only moves the focus; no request of any kind has left.
        QCOMPARE(f.t.server.requests().size(), 0);
    }

    void linksOpenTheirScreensOnTop_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("screen");
        QTest::newRow("forgot") << "loginForgotPassword"
                                << "forgotPasswordScreen";
        QTest::newRow("register") << "loginGoToRegister"
                                  << "registerScreen";
    }
    void linksOpenTheirScreensOnTop()
    {
        QFETCH(QString, link);
        QFETCH(QString, screen);
        Fixture f;
        QVERIFY(f.harness.click(link));
        QCOMPARE(f.topName(), screen);
        // The link's screen is pushed above the login page, which stays underneath, so the back
        // button finds it again.
        QCOMPARE(f.harness.navigator()->depth(), 2);
        QVERIFY(f.harness.click("app-bar-retour"));
        QCOMPARE(f.topName(), "loginScreen");
    }
};

QUARNET_TEST(TestLoginScreen)

} // namespace tst_login_screen

#include "tst_login_screen.moc"
