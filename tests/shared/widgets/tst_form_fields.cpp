/*
 * Tests the form's fields for currency, time zone, business sector and password, each placed in a
 * form on a shown screen. The currency and time zone lists end with an "other" choice that reveals
 * a text field, and the tests follow the value from either source through validation. The sector
 * list arrives from a coroutine driven by a fake clock, so loading, success and failure can be
 * observed at chosen moments. Error texts are read after validate(), which is what fills them in.
 */
#include "core/time/clock.h"
#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/business_sector_field.h"
#include "shared/widgets/currency_field.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/time_zone_field.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tst_form_fields {

namespace {

using Sectors = QList<BusinessSectorField::Sector>;

// A screen holding one field inside a form, as the sign-up and shop screens place them.
template <typename Field> struct FieldScreen
{
    // The layout makes the field a child of the form, so the form deletes it. The stretch takes
    // the spare height and leaves the field at its natural size. Showing comes last, once
    // everything is in place.
    explicit FieldScreen(Field* field) : field(field)
    {
        auto* layout = new QVBoxLayout(form);
        layout->addWidget(field);
        layout->addStretch();
        harness.show(form);
    }
    ScreenHarness harness;
    Form* form = new Form;
    Field* field;
};

// Plays the server's answer. The sectors are taken by value because a coroutine keeps its
// parameters across the suspension, where a reference could be left dangling. The clock is only
// pointed to, so it must outlive the task.
QCoro::Task<Sectors> sectorsAfter(FakeClock* clock, int delayMs, bool fail, Sectors sectors)
{
    // Suspended until the test advances the clock; the failure too comes after this delay, as a
    // late exception to whoever awaits the task.
    co_await clock->sleep(delayMs);
    if (fail)
        throw std::runtime_error("hors ligne");
    co_return sectors;
}

const Sectors twoSectors { { "EPICERIE", "Épicerie" }, { "QUINCAILLERIE", "Quincaillerie" } };

} // namespace

class TestFormFields : public QObject
{
    Q_OBJECT
private slots:
    void currencyOpensOnItsChoice_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("codeFieldShown");
        QTest::newRow("XAF") << "XAF"
                             << "XAF"
                             << "XAF — Franc CFA (Afrique centrale)" << false;
        QTest::newRow("XOF") << "XOF"
                             << "XOF"
                             << "XOF — Franc CFA (Afrique de l'Ouest)" << false;
        // USD is not among the listed choices, so the list opens on "Autre…" and the code goes to
        // the text field.
        QTest::newRow("USD") << "USD"
                             << "OTHER"
                             << "Autre…" << true;
    }
    void currencyOpensOnItsChoice()
    {
        QFETCH(QString, initial);
        QFETCH(QString, selection);
        QFETCH(QString, shown);
        QFETCH(bool, codeFieldShown);
        FieldScreen s(new CurrencyField(initial));
        QCOMPARE(s.field->selection(), selection);
        QCOMPARE(s.field->dropdown()->comboBox()->currentText(), shown);
        QCOMPARE(s.field->codeField()->isVisible(), codeFieldShown);
        // The value is the currency's code, never the marker OTHER, whichever way the field
        // opened.
        QCOMPARE(s.field->value(), initial);
        QVERIFY(s.harness.shows("Devise"));
        QCOMPARE(s.form->validate(), true);
    }

    void currencyCodeIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("value");
        // Spaces around the code are dropped but its case is kept: "  usd " is valid and gives
        // "usd".
        QTest::newRow("lower case between spaces") << "  usd "
                                                   << ""
                                                   << "usd";
        // Spaces alone count as empty, so the message asks for a value instead of explaining the
        // format.
        QTest::newRow("empty") << "   "
                               << "Champ obligatoire"
                               << "";
        QTest::newRow("two letters") << "US"
                                     << "Code devise ISO 4217 à 3 lettres (ex. XAF)"
                                     << "US";
        QTest::newRow("a digit") << "US1"
                                 << "Code devise ISO 4217 à 3 lettres (ex. XAF)"
                                 << "US1";
        // The value still returns what was typed when it is invalid, so callers must validate
        // before they use it.
        QTest::newRow("four letters") << "USDT"
                                      << "Code devise ISO 4217 à 3 lettres (ex. XAF)"
                                      << "USDT";
    }
    void currencyCodeIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, value);
        FieldScreen s(new CurrencyField("XAF"));
        auto* combo = s.field->dropdown()->comboBox();
        QTest::keyClick(combo, Qt::Key_End); // "Autre…", the last choice
        QCOMPARE(s.field->selection(), "OTHER");
        QVERIFY(s.field->codeField()->isVisible());
        QVERIFY(s.harness.shows("Code devise (ex. USD)"));
        s.field->codeField()->setText(typed);
        // Must come before the error is read: validating is what sets it.
        QCOMPARE(s.form->validate(), error.isEmpty());
        QCOMPARE(s.field->codeField()->errorText(), error);
        QCOMPARE(s.field->value(), value);
    }

    void leavingOtherHidesTheCodeAndItsError()
    {
        // "GBP1" is no listed code, so the field opens on the free entry, and its four characters
        // fail the check.
        FieldScreen s(new CurrencyField("GBP1"));
        QVERIFY(!s.form->validate());
        // Home picks the first choice, XAF. The code field then hides and must stop counting: an
        // error left on a hidden field would block the form with nothing to correct in view.
        QTest::keyClick(s.field->dropdown()->comboBox(), Qt::Key_Home);
        QCOMPARE(s.field->value(), "XAF");
        QVERIFY(!s.field->codeField()->isVisible());
        QVERIFY(!s.field->codeField()->hasError());
        QVERIFY(s.form->validate());
    }

    // Several towns share one zone, so the selection is a town's key while the value is the zone's
    // identifier. Given only "Africa/Douala", the field takes the first town that has it.
    void timeZoneOpensOnTheFirstMatchingTown()
    {
        FieldScreen s(new TimeZoneField("Africa/Douala"));
        QCOMPARE(s.field->selection(), "douala");
        QCOMPARE(s.field->dropdown()->comboBox()->currentText(), "Afrique/Douala (Cameroun, GMT+1)");
        QVERIFY(!s.harness.shows("Yaoundé"));
        QCOMPARE(s.field->value(), "Africa/Douala");
        QVERIFY(!s.field->identifierField()->isVisible());
        // The count includes the last entry, the free one; adding a town changes this number.
        QCOMPARE(s.field->dropdown()->comboBox()->count(), 18);

        // Another town of the same zone gives the same identifier.
        s.field->dropdown()->setValue("yaounde");
        QCOMPARE(s.field->value(), "Africa/Douala");
    }

    // The check is on shape: parts separated by a slash, none empty, with no space inside.
    // Hyphens, underscores, digits and a plus sign are accepted, and so is a third part.
    void timeZoneIdentifierIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString format = "Format attendu : Région/Ville (ex. Africa/Kinshasa)";
        QTest::newRow("Porto-Novo") << "Africa/Porto-Novo"
                                    << "";
        QTest::newRow("three parts") << "America/Argentina/Buenos_Aires"
                                     << "";
        // The outer spaces are trimmed before the check, unlike the inner one in "Africa/Porto
        // Novo".
        QTest::newRow("Etc/GMT+1") << " Etc/GMT+1 "
                                   << "";
        QTest::newRow("area alone") << "Africa" << format;
        QTest::newRow("empty city") << "Africa/" << format;
        QTest::newRow("space inside") << "Africa/Porto Novo" << format;
        QTest::newRow("empty") << " "
                               << "Champ obligatoire";
    }
    void timeZoneIdentifierIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        FieldScreen s(new TimeZoneField("Africa/Douala"));
        QTest::keyClick(s.field->dropdown()->comboBox(), Qt::Key_End);
        QCOMPARE(s.field->selection(), "OTHER");
        // Choosing the free entry moves the focus to its text field, so the user can type at once.
        QVERIFY(s.field->identifierField()->edit()->hasFocus());
        QVERIFY(s.harness.shows("Région/Ville, par exemple Africa/Porto-Novo"));
        s.field->identifierField()->setText(typed);
        QCOMPARE(s.form->validate(), error.isEmpty());
        QCOMPARE(s.field->identifierField()->errorText(), error);
        // The value is compared only for valid input, where it is the typed text without its outer
        // spaces.
        if (error.isEmpty())
            QCOMPARE(s.field->value(), typed.trimmed());
    }

    // A stored zone that matches no town is kept: it opens in the free field instead of being
    // replaced by a listed one.
    void unknownTimeZoneOpensOnOther()
    {
        FieldScreen s(new TimeZoneField("Africa/Porto-Novo"));
        QCOMPARE(s.field->selection(), "OTHER");
        QCOMPARE(s.field->identifierField()->text(), "Africa/Porto-Novo");
        QCOMPARE(s.field->value(), "Africa/Porto-Novo");
    }

    void sectorListLoadsOnceAndOffersItsChoices()
    {
        FakeClock clock;
        int asked = 0;
        // The loader captures locals by reference. They are declared before the screen, so they
        // are destroyed after it.
        auto* field = new BusinessSectorField([&] {
            ++asked;
            return sectorsAfter(&clock, 100, false, twoSectors);
        });
        FieldScreen s(field);
        auto* combo = field->dropdown()->comboBox();
        // Already asked once the screen is up, without the user opening the list.
        QCOMPARE(asked, 1);
        QVERIFY(!combo->isEnabled());
        QCOMPARE(combo->placeholderText(), "Chargement…");
        QVERIFY(s.harness.shows("Secteur d'activité (optionnel)"));

        // Advancing the clock wakes the loader, and settling lets the field take in the result.
        // Both are needed before the list can be read.
        clock.advance(100);
        s.harness.settle();
        QVERIFY(combo->isEnabled());
        QCOMPARE(combo->placeholderText(), "Sélectionner…");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), "Quincaillerie");
        // Loading selects nothing by itself, so an optional sector stays unset until the user
        // picks one.
        QCOMPARE(field->selectedCode(), std::nullopt);
        QTest::keyClick(combo, Qt::Key_End);
        QCOMPARE(field->selectedCode(), std::optional<QString>("QUINCAILLERIE"));
        QVERIFY(s.form->validate());

        // Showing the field again must not start a second load.
        field->hide();
        field->show();
        QCOMPARE(asked, 1);
    }

    // A failed load and an empty list end the same way: the list is disabled and says it is
    // unavailable.
    void sectorListUnavailableKeepsTheInitialCode_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("failed") << true;
        QTest::newRow("empty list") << false;
    }
    void sectorListUnavailableKeepsTheInitialCode()
    {
        QFETCH(bool, fail);
        FakeClock clock;
        auto* field = new BusinessSectorField([&] { return sectorsAfter(&clock, 10, fail, {}); }, QString("EPICERIE"));
        FieldScreen s(field);
        clock.advance(10);
        s.harness.settle();
        auto* combo = field->dropdown()->comboBox();
        QVERIFY(!combo->isEnabled());
        QCOMPARE(combo->placeholderText(), "Indisponible hors ligne");
        // The code given at the start survives although no choice can display it, so saving the
        // form offline does not erase the sector.
        QCOMPARE(field->selectedCode(), std::optional<QString>("EPICERIE"));
        QVERIFY(s.form->validate());
    }

    void passwordShowsAndHides()
    {
        // A validator returns the error to show, or an empty string when the text is accepted.
        auto* field = new PasswordField(
            "Mot de passe", [](const QString& t) { return t.isEmpty() ? QString("Champ obligatoire") : QString(); });
        FieldScreen s(field);
        QTest::keyClicks(field->edit(), "secret 1");
        QCOMPARE(field->edit()->echoMode(), QLineEdit::Password);
        QToolButton* toggle = field->toggleButton();
        // The tooltip names what the next click will do, not the present state, so it changes with
        // each click.
        QCOMPARE(toggle->toolTip(), "Afficher le mot de passe");
        // Inside the field's end, clear of its border.
        QVERIFY(field->edit()->rect().adjusted(2, 2, -2, -2).contains(toggle->geometry()));
        QVERIFY(toggle->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(field->edit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(toggle->toolTip(), "Masquer le mot de passe");
        // Toggling changes only how the text is displayed, not the text.
        QCOMPARE(field->text(), "secret 1");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(field->edit()->echoMode(), QLineEdit::Password);
        // Emptying the field makes the validator's message appear at the next validation.
        field->setText({});
        QVERIFY(!s.form->validate());
        QCOMPARE(field->errorText(), "Champ obligatoire");
    }
};

QUARNET_TEST(TestFormFields)

} // namespace tst_form_fields

#include "tst_form_fields.moc"
