/*
 * Tests the dialogs that rename a user and change a user's contact details, opened over a plain
 * label with no server involved. Each dialog is a coroutine: attendre() awaits it and stores the
 * outcome in a shared Asked, while the test types, clicks and lets the harness settle. The outcome
 * has three forms: still open when the input is refused, closed without an answer when cancelled,
 * and closed with an answer when saved.
 */
#include "features/administration/presentation/staff_dialogs.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "test_registry.h"
#include "utilisateur_de_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tst_staff_dialogs {

namespace {

// Has a first name and both identifiers but no last name; the rename test adds one where it needs
// it.
AppUser awa()
{
    return AppUser::fromJson(utilisateurJson(
        "user-2", "EMPLOYEE", { { "firstName", "Awa" }, { "email", "awa@boutique.cm" }, { "phone", "699123456" } }));
}

// Opens a dialog over a plain screen and keeps its answer once it closes.
template <typename T> struct Asked
{
    // Empty while the dialog is open and also after a cancel, so read it together with `closed`.
    std::optional<T> answer;
    bool closed = false;
};

// Starts the wait and returns at once, leaving the coroutine to finish when the dialog does. The
// lambda captures nothing on purpose: a coroutine keeps its parameters in its own frame, whereas
// captures would die with the temporary lambda at the end of this statement.
template <typename T> void attendre(QCoro::Task<std::optional<T>> task, std::shared_ptr<Asked<T>> into)
{
    [](QCoro::Task<std::optional<T>> t, std::shared_ptr<Asked<T>> out) -> QCoro::Task<> {
        out->answer = co_await std::move(t);
        // Set after the answer, so a true `closed` means that `answer` is final.
        out->closed = true;
    }(std::move(task), into);
}

struct Fixture
{
    Fixture()
    {
        screen = new QLabel("Administration");
        harness.show(screen);
    }
    void type(const QString& field, const QString& text) { harness.find<TextFormField>(field)->edit()->setText(text); }
    QString text(const QString& field) const { return harness.find<TextFormField>(field)->text(); }
    // A hidden label counts as no error, whatever text it still holds.
    QString error() const
    {
        auto* label = harness.find<QLabel>("contact-erreur");
        return label && label->isVisible() ? label->text() : QString();
    }
    // Opens the contact dialog for Awa, types `email` and `phone` and presses "Enregistrer".
    std::shared_ptr<Asked<ContactSaisi>> saveContact(const QString& email, const QString& phone)
    {
        // Held jointly with the waiting coroutine, so it stays valid whichever side finishes last.
        auto asked = std::make_shared<Asked<ContactSaisi>>();
        attendre(demanderContact(screen, awa(), false), asked);
        harness.settle();
        type("contactEmailField", email);
        type("contactPhoneField", phone);
        // Null tells the caller that the button could not be clicked, so callers check the pointer
        // before reading it.
        if (!harness.click("contact-enregistrer"))
            return nullptr;
        // Gives the coroutine the chance to resume after an accepted save; until then `closed`
        // would still read false.
        harness.settle();
        return asked;
    }

    ScreenHarness harness;
    QWidget* screen;
};

} // namespace

class TestStaffDialogs : public QObject
{
    Q_OBJECT
private slots:
    void renameStartsFromTheNamesAndAnswersThemTrimmed()
    {
        Fixture f;
        AppUser user = awa();
        user.lastName = "Ngo";
        auto asked = std::make_shared<Asked<NomSaisi>>();
        attendre(demanderNomUtilisateur(f.screen, user), asked);
        f.harness.settle();
        QVERIFY(f.harness.shows("Renommer Awa Ngo"));
        QVERIFY(f.harness.shows("Ce nom remplacera « Awa Ngo » sur toutes les ventes"));
        QCOMPARE(f.text("renommer-prenom"), "Awa");
        QCOMPARE(f.text("renommer-nom"), "Ngo");
        QVERIFY(f.harness.find<TextFormField>("renommer-prenom")->edit()->hasFocus());
        f.type("renommer-prenom", "  Awa Marie ");
        // Blanks are accepted here and answered as an empty last name, whereas a blank first name
        // blocks the save.
        f.type("renommer-nom", "   ");
        // The keyboard action of the last name saves.
        QTest::keyClick(f.harness.find<TextFormField>("renommer-nom")->edit(), Qt::Key_Return);
        f.harness.settle();
        QVERIFY(asked->closed);
        QVERIFY(asked->answer);
        QCOMPARE(asked->answer->prenom, "Awa Marie");
        QCOMPARE(asked->answer->nom, "");
    }

    void aBlankFirstNameKeepsTheRenameDialogSilent()
    {
        Fixture f;
        auto asked = std::make_shared<Asked<NomSaisi>>();
        attendre(demanderNomUtilisateur(f.screen, awa()), asked);
        f.harness.settle();
        // Blanks count as missing: the click gives no answer and leaves the dialog open.
        // Cancelling afterwards shows that it still responds, and ends it with `closed` true and
        // no answer.
        f.type("renommer-prenom", "   ");
        QVERIFY(f.harness.click("renommer-enregistrer"));
        f.harness.settle();
        QVERIFY(!asked->closed);
        QVERIFY(f.harness.find("renommer-utilisateur-dialog")->isVisible());
        QVERIFY(f.harness.click("renommer-annuler"));
        f.harness.settle();
        QVERIFY(asked->closed);
        QVERIFY(!asked->answer);
    }

    void contactRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("error");
        // The e-mail is two spaces, so emptiness is judged after trimming.
        QTest::newRow("both empty")
            << "  "
            << ""
            << "Gardez au moins un e-mail ou un téléphone : c’est avec cela que cette personne se connecte.";
        // The phone is one that the accepted cases also use, so the message can only concern the
        // e-mail, which lacks its @.
        QTest::newRow("e-mail checked first") << "awa.boutique.cm"
                                              << "699123456"
                                              << "Adresse e-mail invalide.";
        // An empty e-mail is no error when a phone is given, so the check moves on to the number:
        // seven digits are refused, while the nine of 699123456 pass.
        QTest::newRow("seven digits") << ""
                                      << "6991234"
                                      << "Numéro de téléphone invalide.";
    }
    void contactRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, error);
        Fixture f;
        const auto asked = f.saveContact(email, phone);
        QVERIFY(asked);
        QCOMPARE(f.error(), error);
        QVERIFY(!asked->closed);
        // The text stays while typing and is replaced by the next attempt.
        f.type("contactEmailField", "awa@boutique.cm");
        QCOMPARE(f.error(), error);
    }

    void contactAnswers_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("sentEmail");
        QTest::addColumn<QString>("sentPhone");
        // The identifier left out is answered as an empty string, and the other loses its outer
        // spaces.
        QTest::newRow("phone only") << ""
                                    << " 699123456 "
                                    << ""
                                    << "699123456";
        // The prefix and the inner spaces pass the check and come back untouched; the number is
        // not rewritten to a single format.
        QTest::newRow("grouped phone kept") << ""
                                            << "+237 6 99 12 34 56"
                                            << ""
                                            << "+237 6 99 12 34 56";
        // Trimmed, but not put in lower case.
        QTest::newRow("e-mail case kept") << " Awa@Boutique.cm "
                                          << ""
                                          << "Awa@Boutique.cm"
                                          << "";
    }
    void contactAnswers()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, sentEmail);
        QFETCH(QString, sentPhone);
        Fixture f;
        const auto asked = f.saveContact(email, phone);
        QVERIFY(asked);
        QVERIFY(asked->closed);
        QVERIFY(asked->answer);
        QCOMPARE(asked->answer->email, sentEmail);
        QCOMPARE(asked->answer->phone, sentPhone);
    }

    void contactWarnsOnlyForOnesOwnAccount_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("own") << true;
        QTest::newRow("other") << false;
    }
    void contactWarnsOnlyForOnesOwnAccount()
    {
        QFETCH(bool, own);
        Fixture f;
        auto asked = std::make_shared<Asked<ContactSaisi>>();
        attendre(demanderContact(f.screen, awa(), own), asked);
        f.harness.settle();
        QVERIFY(f.harness.shows("C’est avec cela que Awa se connecte."));
        // Comparing with `own` checks both directions: the warning must appear in one row and be
        // absent in the other.
        QCOMPARE(f.harness.shows("C’est votre propre compte : vous serez déconnecté"), own);
        QCOMPARE(f.text("contactEmailField"), "awa@boutique.cm");
        QCOMPARE(f.text("contactPhoneField"), "699123456");
        // Both fields hold valid text at this point, yet cancelling must not return it.
        QVERIFY(f.harness.click("contact-annuler"));
        f.harness.settle();
        QVERIFY(asked->closed);
        QVERIFY(!asked->answer);
    }
};

QUARNET_TEST(TestStaffDialogs)

} // namespace tst_staff_dialogs

#include "tst_staff_dialogs.moc"
