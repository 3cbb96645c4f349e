/*
 * Checks the customer form when it creates and when it edits, along with the parsing of the typed
 * credit limit. A test builds Fixture, which records the shop and pushes the right screen, then
 * types into fields found by name and saves. Refusals are tried with a plain click, while submit()
 * also waits for the signal that ends a save. The outcome is read from the messages on screen, the
 * closed flag, the customer handed back as the screen's result and the operations queued in the
 * local database.
 */
#include "boutique_de_test.h"
#include "client_de_test.h"
#include "core/local_db/local_database.h"
#include "features/customer/presentation/edit_customer_screen.h"
#include "features/customer/presentation/new_customer_screen.h"
#include "queued_sales.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_customer_form_screen {

namespace {

struct Fixture : PushedScreenFixture<CustomerFormScreen>
{
    // The presence of a customer picks the mode: with one the edit screen is pushed on a copy of
    // it, without one the creation screen. The shop is recorded before either screen is built.
    explicit Fixture(bool online = true, std::optional<Customer> existing = std::nullopt) : PushedScreenFixture(online)
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        if (existing)
            push(new EditCustomerScreen(t.container, boutiqueEnFrancs("shop-1"), *existing), "Clients");
        else
            push(new NewCustomerScreen(t.container, boutiqueEnFrancs("shop-1")), "Clients");
        harness.settle();
    }
    void type(const QString& field, const QString& text) { harness.find<TextFormField>(field)->edit()->setText(text); }
    // Waits for the end-of-save signal, which must also come when the save fails: the offline edit
    // test goes through here and then reads the error.
    void submit()
    {
        QVERIFY(harness.clickAndWait("enregistrer-client", screen.data(), &CustomerFormScreen::enregistrementTermine));
    }
};

} // namespace

class TestCustomerFormScreen : public QObject
{
    Q_OBJECT
private slots:
    void creditLimitIsReadWithADecimalComma_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value"); // -1: none
        QTest::newRow("virgule") << "12,5" << true << 12.5;
        QTest::newRow("zéro") << "0" << true << 0.0;
        // Blanks are a valid entry meaning no limit, so ok stays true with no value. The row above
        // differs: "0" is a real limit of zero.
        QTest::newRow("vide") << "  " << true << -1.0;
        QTest::newRow("négatif") << "-3" << false << -1.0;
        QTest::newRow("lettres") << "dix" << false << -1.0;
        // The space between digit groups is dropped, so "10 000" reads as 10000 and not as 10 or
        // as an error.
        QTest::newRow("espace de groupe") << "10 000" << true << 10000.0;
        QTest::newRow("exposant") << "1e3" << false << -1.0;
    }
    void creditLimitIsReadWithADecimalComma()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Starts at true so that a refused row passes only if lireLimite itself writes false.
        bool read = true;
        const std::optional<double> limit = CustomerFormScreen::lireLimite(typed, &read);
        QCOMPARE(read, ok);
        // A missing limit becomes -1, the value the table uses for none. No accepted row can be
        // mistaken for it, since negative entries are refused.
        QCOMPARE(limit.value_or(-1), value);
    }

    void offlineCreationSendsNormalisedValuesAndCloses()
    {
        Fixture f(false);
        // The first click is on an empty form: both required fields must report at once, not one
        // after the other.
        QVERIFY(f.harness.click("enregistrer-client"));
        QVERIFY(f.harness.shows("Le nom est obligatoire."));
        QVERIFY(f.harness.shows("Le numéro de téléphone est obligatoire."));
        f.type("nom-client", "  Awa  ");
        f.type("telephone-client", "+237 6 55 11 22 33");
        // Name and phone are valid by now, so the limit alone holds the form back.
        f.type("limite-credit", "dix");
        QVERIFY(f.harness.click("enregistrer-client"));
        QVERIFY(f.harness.shows("Entrez une limite valide."));
        QVERIFY(!f.closed);
        f.type("limite-credit", "25000,5");
        // The card has to be open before the visibility check, because Qt reports a widget inside
        // a hidden parent as not visible whatever its own state.
        f.screen->optionalFields()->setExpanded(true);
        f.harness.find<DropdownFormField>("type-client")->setValue(QString("ENTREPRISE"));
        QVERIFY(f.screen->optionalFields()->taxIdField()->isVisible());
        f.type("niu-client", " m01 2345 ");
        f.type("second-numero", "6 77 00 11 22");
        f.submit();
        QVERIFY(f.closed);
        const Customer created = f.result->value<Customer>();
        QCOMPARE(created.name, QString("Awa"));
        // The country prefix and the spaces are gone: "+237 6 55 11 22 33" is kept as nine digits.
        QCOMPARE(created.phone, QString("655112233"));
        QCOMPARE(created.creditLimit, std::optional<double>(25000.5));
        // Spaces are removed inside the number as well as around it, and letters are raised: " m01
        // 2345 " gives "M012345".
        QCOMPARE(created.taxId, std::optional<QString>("M012345"));
        QCOMPARE(created.secondaryPhone, std::optional<QString>("677001122"));
        QCOMPARE(created.type, std::optional<QString>("ENTREPRISE"));
        // Created offline, the customer waits as a pending operation. A count of one also shows
        // that the two refused clicks queued nothing.
        const auto queued = await(f.database.open().rawQuery(
            "SELECT COUNT(*) AS n FROM pending_operations WHERE operation_type = 'CUSTOMER_CREATED'"));
        QCOMPARE(queued.first().value("n").toInt(), 1);
    }

    void taxIdFieldFollowsTheType()
    {
        Fixture f;
        auto* card = f.screen->optionalFields();
        QVERIFY(!card->isExpanded());
        card->setExpanded(true);
        // Checked with the card already expanded, so a hidden field here is due to the type and
        // not to the collapsed card.
        QVERIFY(!card->taxIdField()->isVisible());
        auto* type = f.harness.find<DropdownFormField>("type-client");
        type->setValue(QString("ENTREPRISE"));
        QVERIFY(card->taxIdField()->isVisible());
        type->setValue(QString("PARTICULIER"));
        QVERIFY(!card->taxIdField()->isVisible());
        type->setValue(QString("ENTREPRISE"));
        // Once the field holds text, going back to PARTICULIER must leave it visible; an empty one
        // was hidden by the same change just above. Otherwise a typed value would stay in the form
        // out of sight.
        f.type("niu-client", "X1");
        type->setValue(QString("PARTICULIER"));
        QVERIFY(card->taxIdField()->isVisible());
    }

    void editFailureOfflineShowsTheFallbackAndKeepsTheForm()
    {
        // Both optional values are filled in, and the card is then expected to start open, unlike
        // on the creation form where it starts collapsed.
        Customer c = clientDeTest("c1", "Rose", "690111222");
        c.taxId = "M0001";
        c.creditLimit = 5000;
        Fixture f(false, c);
        QVERIFY(f.screen->optionalFields()->isExpanded());
        QCOMPARE(f.harness.find<TextFormField>("limite-credit")->text(), QString("5000"));
        // The number is written as the screens write it.
        QCOMPARE(f.harness.find<TextFormField>("telephone-client")->text(), QString("6 90 11 12 22"));
        f.submit();
        QCOMPARE(
            f.harness.errorText(), QString("Impossible de modifier le client. Vérifiez votre connexion et réessayez."));
        QVERIFY(!f.closed);
        QCOMPARE(f.harness.find<TextFormField>("nom-client")->text(), QString("Rose"));
        // The button must leave its loading state after a failure, or the user could not try
        // again.
        QVERIFY(!f.harness.find<LoadingFilledButton>("enregistrer-client")->isLoading());
    }
};

QUARNET_TEST(TestCustomerFormScreen)

} // namespace tst_customer_form_screen

#include "tst_customer_form_screen.moc"
