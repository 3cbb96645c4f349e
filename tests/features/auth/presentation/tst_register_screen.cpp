/*
 * Runs the two-step sign-up screen from the sign-in screen down to the registration request, with
 * the server's answers faked. The fixture prepares the sector list and a successful registration,
 * opens the screen and waits for the list, so a test begins on a settled first step. Tests then go
 * through step one, step two, the consent box and the submit in that order, leaving out or
 * spoiling one part to see it refused. Results are read from the request body, the visible errors,
 * the session and the navigator's depth.
 */
#include "auth_screens.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/register_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/business_sector_field.h"
#include "shared/widgets/dropdown_form_field.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace tst_register_screen {

namespace {

const QString sectorsPath = "/api/organizations/business-sectors";

// Opens the sign-up screen the way a user does. The default sector list has two entries, and a
// test can pass another answer, such as a dropped connection, to see the screen without a list.
struct Fixture : AuthScreens
{
    explicit Fixture(FakeResponse sectors
        = FakeResponse::json(QJsonArray { QJsonObject { { "code", "EPICERIE" }, { "label", "Épicerie" } },
            QJsonObject { { "code", "MODE" }, { "label", "Mode et habillement" } } }))
    {
        // Both answers are set before the screen is opened, since the sector list loads without
        // any action from the test.
        t.server.on("GET", sectorsPath, sectors);
        t.server.on("POST", "/api/auth/register", AuthScreens::signedIn());
        // The sign-up screen is opened from the sign-in screen.
        harness.show(new LoginScreen(t.container), "connexion");
        harness.click("loginGoToRegister");
        screen = qobject_cast<RegisterScreen*>(harness.navigator()->top());
        // The placeholder leaves its loading text whether the list arrived or failed, so this wait
        // also ends for the offline case, where the text becomes "Indisponible hors ligne".
        QTRY_VERIFY(harness.find<BusinessSectorField>("registerSectorField")->dropdown()->comboBox()->placeholderText()
            != "Chargement…");
    }

    // Presses the continue button but does not check that the step changed, so it also serves the
    // test in which a blank name is refused. The spaces around the shop name are there to be
    // trimmed.
    void fillStep1(const QString& organization = "Awa Commerce")
    {
        type("registerOrganizationField", organization);
        type("registerShopField", " Boutique Akwa ");
        harness.click("registerContinue");
    }
    // Fills the fields without submitting, so that a test can spoil one of them first. The
    // password goes into both password fields and therefore matches; the spaces in the names and
    // e-mail are there to be trimmed in the request.
    void fillStep2(const QString& password = "motdepasse")
    {
        type("registerFirstNameField", " Awa ");
        type("registerLastNameField", "Diallo ");
        type("registerEmailField", " awa@example.com ");
        type("registerPasswordField", password);
        type("registerConfirmField", password);
    }
    // Sets the state instead of clicking, so a second call would not untick the box.
    void tickConsent() { harness.find<QCheckBox>("registerConsentBox")->setChecked(true); }
    void submit()
    {
        harness.click("registerSubmit");
        // A successful sign-up replaces the screen, which turns the QPointer null and ends the
        // wait; a refused or failed one ends it by no longer being busy.
        QTRY_VERIFY(!screen || !screen->isBusy());
        harness.settle();
    }
    // Reads the first registration request. value(0) yields a default item when nothing was sent,
    // so the result is then an empty object and not an out-of-range access.
    QJsonObject sent() const { return t.server.requestsTo("POST", "/api/auth/register").value(0).json().toObject(); }
    // An error line that is absent or hidden gives an empty string, so tests can compare with ""
    // to say that no error is shown.
    QString shownError(const QString& key) const
    {
        QWidget* line = harness.find(key);
        return line && line->isVisible() ? qobject_cast<QLabel*>(line)->text() : QString();
    }

    // Null after the sign-up screen is deleted, which submit() relies on.
    QPointer<RegisterScreen> screen;
};

} // namespace

class TestRegisterScreen : public QObject
{
    Q_OBJECT
private slots:
    void signsUpWithAnEmailInTwoSteps()
    {
        Fixture f;
        QVERIFY(f.harness.shows("Étape 1 sur 2"));
        QCOMPARE(f.harness.find<QProgressBar>("registerProgress")->value(), 1);
        QVERIFY(f.harness.shows("Cette étape crée votre organisation et votre première boutique."));
        auto* sectors = f.harness.find<BusinessSectorField>("registerSectorField");
        // End selects the last entry of the fixture's list, "MODE", which is expected in the body
        // further down.
        QTest::keyClick(sectors->dropdown()->comboBox(), Qt::Key_End);
        f.fillStep1();
        QCOMPARE(f.screen->step(), 1);
        QVERIFY(f.harness.shows("Étape 2 sur 2"));
        QCOMPARE(f.harness.find<QProgressBar>("registerProgress")->value(), 2);
        QVERIFY(f.harness.shows("Compte propriétaire"));
        // The first step only moves on: the account is created by a single request at the end of
        // the second.
        QCOMPARE(f.t.server.count("POST", "/api/auth/register"), 0);

        f.fillStep2();
        f.tickConsent();
        f.submit();
        // Compares the whole body, so the absence of a phone key is checked too. The names and
        // e-mail arrive trimmed, while XAF and Africa/Douala are the values sent when the user
        // leaves those two fields untouched.
        QCOMPARE(f.sent(),
            (QJsonObject { { "organizationName", "Awa Commerce" }, { "shopName", "Boutique Akwa" },
                { "currency", "XAF" }, { "businessSector", "MODE" }, { "timeZone", "Africa/Douala" },
                { "email", "awa@example.com" }, { "firstName", "Awa" }, { "lastName", "Diallo" },
                { "password", "motdepasse" } }));
        QCOMPARE(f.accessToken(), std::optional<QString>("a-1"));
        // Push registration is started once, after the session is open; the failure test expects
        // 0.
        QCOMPARE(f.pushStarts, 1);
        // The welcome screen takes the sign-up screen's place, above the sign-in screen.
        QCOMPARE(f.topName(), "welcomeScreen");
        QCOMPARE(f.harness.navigator()->depth(), 2);
        QVERIFY(f.harness.shows("Bienvenue, Awa !"));
        QVERIFY(f.harness.shows("Votre boutique « Boutique Akwa » vient de voir le jour."));
    }

    void phoneSignUpOfflineSectorsAndAnotherZone()
    {
        // With the sector list unavailable the field is disabled, yet sign-up must still go
        // through, because the sector is optional.
        Fixture f(FakeResponse::dropped());
        auto* combo = f.harness.find<BusinessSectorField>("registerSectorField")->dropdown()->comboBox();
        QCOMPARE(combo->placeholderText(), "Indisponible hors ligne");
        QVERIFY(!combo->isEnabled());
        // The last entry of the zone list gives access to a free text field, where an identifier
        // outside the list can be typed.
        QTest::keyClick(f.harness.find<DropdownFormField>("time-zone-dropdown")->comboBox(), Qt::Key_End);
        f.type("time-zone-identifier-field", "Africa/Porto-Novo");
        // One step down from the default XAF selects XOF.
        QTest::keyClick(f.harness.find<DropdownFormField>("currency-dropdown")->comboBox(), Qt::Key_Down);
        f.fillStep1();
        QCOMPARE(f.screen->step(), 1);
        f.fillStep2();
        // fillStep2() has already typed an e-mail. Switching to the phone must hide that field and
        // also keep its text out of the request.
        f.harness.click("registerWithPhone");
        QVERIFY(!f.harness.find("registerEmailField")->isVisible());
        // Spaces, brackets, hyphens and dots are dropped and the leading 00 becomes a plus sign:
        // "00 237 (690) 00-00.00" turns into 00237690000000, then +237690000000.
        f.type("registerPhoneField", " 00 237 (690) 00-00.00 ");
        f.tickConsent();
        f.submit();
        const QJsonObject body = f.sent();
        QCOMPARE(body.value("phone").toString(), "+237690000000");
        QVERIFY(!body.contains("email"));
        // Without a choice the key is left out altogether, not sent as an empty value.
        QVERIFY(!body.contains("businessSector"));
        QCOMPARE(body.value("currency").toString(), "XOF");
        QCOMPARE(body.value("timeZone").toString(), "Africa/Porto-Novo");
    }

    void stepOneRefusesBlankNames()
    {
        Fixture f;
        // Three spaces count as empty, so the continue button must leave the user on the first
        // step.
        f.fillStep1("   ");
        QCOMPARE(f.screen->step(), 0);
        QCOMPARE(f.errorOf("registerOrganizationField"), "Champ obligatoire");
        QVERIFY(f.harness.shows("Champ obligatoire"));
    }

    // Each row spoils one field of a form that is otherwise complete. The confirmation row differs
    // from the password by a single trailing space, which must not be trimmed away.
    void stepTwoChecksItsFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("no first name") << "registerFirstNameField"
                                       << "  "
                                       << "Champ obligatoire";
        QTest::newRow("bad e-mail") << "registerEmailField"
                                    << "awa@example"
                                    << "E-mail invalide";
        QTest::newRow("seven characters") << "registerPasswordField"
                                          << "1234567"
                                          << "Au moins 8 caractères";
        QTest::newRow("confirmation with a space") << "registerConfirmField"
                                                   << "motdepasse "
                                                   << "Les mots de passe ne correspondent pas";
    }
    void stepTwoChecksItsFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        Fixture f;
        f.fillStep1();
        f.fillStep2();
        // Ticked so that a missing consent cannot be the reason why no request goes out.
        f.tickConsent();
        // Replaces the valid text put there by fillStep2().
        f.type(field, typed);
        f.submit();
        QCOMPARE(f.errorOf(field), error);
        QCOMPARE(f.t.server.count("POST", "/api/auth/register"), 0);
    }

    void eightCharactersAreEnoughAndSwitchingCarriesNoError()
    {
        Fixture f;
        f.fillStep1();
        // Eight characters is the lowest accepted length; the seven-character row of the previous
        // test covers the other side.
        f.fillStep2("12345678");
        f.type("registerEmailField", "pas-un-email");
        f.submit();
        QCOMPARE(f.errorOf("registerPasswordField"), "");
        QCOMPARE(f.errorOf("registerEmailField"), "E-mail invalide");
        // The form has already been submitted once, and the phone field that now appears must not
        // open with an error for something the user had no chance to fill in.
        f.harness.click("registerWithPhone");
        QCOMPARE(f.errorOf("registerPhoneField"), "");
        f.harness.click("registerWithEmail");
        // Going back to e-mail keeps the invalid text but clears its error until the next check.
        QCOMPARE(f.harness.find<TextFormField>("registerEmailField")->text(), "pas-un-email");
        QCOMPARE(f.errorOf("registerEmailField"), "");
    }

    void backToStepOneKeepsEverything()
    {
        Fixture f;
        f.fillStep1();
        f.fillStep2();
        auto* back = f.harness.find<QToolButton>("app-bar-retour");
        QCOMPARE(back->toolTip(), "Retour");
        // On the second step this button returns to the first one inside the same screen, so the
        // top screen's name does not change.
        f.harness.click("app-bar-retour");
        QCOMPARE(f.screen->step(), 0);
        QCOMPARE(f.topName(), "registerScreen");
        QCOMPARE(f.harness.find<TextFormField>("registerOrganizationField")->text(), "Awa Commerce");
        f.harness.click("registerContinue");
        QCOMPARE(f.screen->step(), 1);
        // The texts come back exactly as typed, spaces included: trimming applies to the request,
        // not to the fields.
        for (const auto& [key, value] :
            { std::pair { "registerFirstNameField", " Awa " }, { "registerLastNameField", "Diallo " },
                { "registerPasswordField", "motdepasse" }, { "registerConfirmField", "motdepasse" } })
            QCOMPARE(f.harness.find<TextFormField>(key)->text(), QString(value));
        // On step 1 the back button closes the screen.
        f.harness.click("app-bar-retour");
        f.harness.click("app-bar-retour");
        QCOMPARE(f.topName(), "loginScreen");
    }

    void consentIsRequired()
    {
        Fixture f;
        f.fillStep1();
        f.fillStep2();
        f.submit();
        QCOMPARE(f.shownError("registerConsentError"), "Vous devez accepter les conditions pour continuer.");
        QCOMPARE(f.t.server.count("POST", "/api/auth/register"), 0);
        // Ticking the box removes the error at once, without another submit.
        f.tickConsent();
        QCOMPARE(f.shownError("registerConsentError"), "");
        f.submit();
        // A count of 1 and not 2 confirms that the first submit sent nothing.
        QCOMPARE(f.t.server.count("POST", "/api/auth/register"), 1);
    }

    void legalTextsOpenOnTop_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::newRow("terms") << "conditions"
                               << "Conditions générales d'utilisation";
        QTest::newRow("privacy") << "politique"
                                 << "Politique de confidentialité";
    }
    void legalTextsOpenOnTop()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        Fixture f;
        f.fillStep1();
        auto* consent = f.harness.find<QLabel>("registerConsentText");
        QVERIFY(consent->text().contains("Conditions d'utilisation"));
        QVERIFY(consent->text().contains("Politique de confidentialité"));
        // The link is activated through the label's signal, since its position inside the text is
        // not known to the test. The argument is the link's target, which decides the document
        // that opens.
        emit consent->linkActivated(link);
        f.harness.settle();
        QCOMPARE(f.topName(), "legal-document-screen");
        QCOMPARE(f.harness.find<QLabel>("app-bar-titre")->text(), title);
        f.harness.click("app-bar-retour");
        QCOMPARE(f.topName(), "registerScreen");
        // Reading a legal text must bring the user back to the second step (index 1), not to the
        // start of the form.
        QCOMPARE(f.screen->step(), 1);
    }

    // Only the 409 row offers the way to sign in. A message from the server is shown as it is,
    // whereas a bare 400 points to the entered data and a dropped connection to the network.
    void failureIsShown_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("goToLogin");
        QTest::newRow("account exists") << FakeResponse::json(
            QJsonObject { { "message", "Un compte existe déjà avec cet e-mail." } }, 409)
                                        << "Un compte existe déjà avec cet e-mail." << true;
        QTest::newRow("other message") << FakeResponse::json(QJsonObject { { "message", "Nom refusé." } }, 400)
                                       << "Nom refusé." << false;
        QTest::newRow("no message") << FakeResponse::empty(400)
                                    << "Impossible de créer le compte. Vérifiez les informations saisies." << false;
        QTest::newRow("no answer") << FakeResponse::dropped()
                                   << "Serveur injoignable. Vérifiez votre connexion et réessayez." << false;
        // A server failure without a message refused nothing the user typed.
        for (const int status : { 500, 503, 408, 429 })
            QTest::addRow("server failure %d", status)
                << FakeResponse::empty(status) << "Une erreur inattendue est survenue." << false;
    }
    void failureIsShown()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, shown);
        QFETCH(bool, goToLogin);
        Fixture f;
        // Takes the place of the successful answer set by the fixture's constructor.
        f.t.server.on("POST", "/api/auth/register", response);
        f.fillStep1();
        f.fillStep2();
        f.tickConsent();
        f.submit();
        QCOMPARE(f.shownError("registerError"), shown);
        QCOMPARE(f.harness.find("registerGoToLogin")->isVisible(), goToLogin);
        QCOMPARE(f.topName(), "registerScreen");
        // After a failure the user can correct and resend: the form is still open with its text
        // untouched, and push registration has not started.
        QCOMPARE(f.harness.find<TextFormField>("registerEmailField")->text(), " awa@example.com ");
        QCOMPARE(f.pushStarts, 0);
        if (goToLogin) {
            f.harness.click("registerGoToLogin");
            QCOMPARE(f.topName(), "loginScreen");
            // The button goes back to the sign-in screen already below and does not stack a second
            // one.
            QCOMPARE(f.harness.navigator()->depth(), 1);
        }
    }
};

QUARNET_TEST(TestRegisterScreen)

} // namespace tst_register_screen

#include "tst_register_screen.moc"
