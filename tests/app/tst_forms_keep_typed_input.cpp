/*
 * Opens forms of the application as a user would, presses Escape, and checks what becomes of them.
 * Each data row names a menu entry, the taps that lead to its form and, where typing is not
 * possible, a button that changes a value. The fixture turns a row into a form on top of the
 * navigator; the test opens it twice, first left untouched, then with one input changed. The
 * untouched form must go at once, while the changed one must stay until the question put over it
 * is answered.
 */
#include "app/app_routes.h"
#include "boutique_de_test.h"
#include "features/sales/domain/sale.h"
#include "features/sales/presentation/record_return_screen.h"
#include "queued_sales.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tst_forms_keep_typed_input {

namespace {

// Relies on the database, the container `t` and the screen harness of its base. The menu is read
// from the container in open(), so the application has to be installed there first.
struct Fixture : SignedInScreenFixture
{
    Fixture()
    {
        // The sale built in open() carries this same shop id.
        connaitreLesBoutiques(database.open(), { "shop-1" });
        installApplication(t.container);
        // This page is the floor that open() returns to before each form, so it has to be shown
        // under the name given to popUntil().
        harness.show(new QLabel("Accueil"), "accueil");
    }

    // The shown widget named `name`, or the shown button that reads or tips `name`.
    QWidget* shown(const QString& name) const
    {
        // The search covers the whole window, not only the top page, and the first visible match
        // wins.
        for (QWidget* widget : harness.window()->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            // Null for a widget that is not a button; such a widget can then match by its object
            // name only.
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (widget->objectName() == name || (button && (button->text() == name || button->toolTip() == name)))
                return widget;
        }
        return nullptr;
    }

    // Opens the menu's entry `entry` (or the return of a sale), then taps `steps` in turn; gives the form.
    QWidget* open(const QString& entry, const QStringList& steps)
    {
        Navigator* navigator = harness.navigator();
        // Removes what an earlier call left above the home page, so that both openings in a test
        // start from the same place.
        navigator->popUntil("accueil");
        // A return needs a sale to start from, so its screen is built here instead of being looked
        // up in the menu. The figures agree with one another: 2 × 500 gives the 1000 of the
        // subtotal, the total and the cash payment.
        if (entry == "Retour client") {
            const QJsonObject sale { { "id", "s1" }, { "clientSaleId", "c-s1" }, { "shopId", "shop-1" },
                { "subtotal", 1000 }, { "totalAmount", 1000 }, { "currency", "XAF" },
                { "createdAt", "2026-03-02T08:00:00Z" }, { "returnable", true },
                { "items",
                    QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 2 }, { "unitPrice", 500 },
                        { "productName", "Savon" } } } },
                { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 1000 } } } } };
            navigator->push(new RecordReturnScreen(t.container, boutiqueDeLOrganisation(), Sale::fromJson(sale)));
        } else {
            const RegistreDuMenu& menu = t.container.read(registreDuMenuProvider);
            const ContexteDuMenu context { &t.container, QVariant::fromValue(boutiqueDeLOrganisation()), "org-1" };
            // An entry the menu does not know gives a null form, which fails the caller's QVERIFY
            // instead of calling an empty function.
            if (!menu.ecran(entry))
                return nullptr;
            navigator->push(menu.ecran(entry)(context));
        }
        harness.settle();
        for (const QString& step : steps) {
            // A step may appear some time after its page, so it is awaited up to the ceiling. With
            // no steps, the loop is skipped and the pushed screen is itself the form.
            if (!QTest::qWaitFor([&] { return shown(step) != nullptr; }, quarnetWaitCeilingMs))
                return nullptr;
            QTest::mouseClick(shown(step), Qt::LeftButton);
            harness.settle();
        }
        // A step may have put another page over the one pushed above, so the form is whatever now
        // stands on top.
        return navigator->top();
    }

    // Changes one input of `form` as the user would: types a digit in its first free field, or taps `edit`.
    bool changeOneInput(QWidget* form, const QString& edit)
    {
        if (!edit.isEmpty()) {
            QWidget* target = nullptr;
            // The predicate also stores the widget it finds, so the click below goes to the one
            // that ended the wait.
            if (!QTest::qWaitFor([&] { return (target = shown(edit)) != nullptr; }, quarnetWaitCeilingMs))
                return false;
            QTest::mouseClick(target, Qt::LeftButton);
            return true;
        }
        QLineEdit* field = nullptr;
        // Hidden, disabled and read-only fields are passed over, since a user could not type in
        // them. `field` is set only when this returns true.
        const auto freeField = [&] {
            for (QLineEdit* line : form->findChildren<QLineEdit*>())
                if (line->isVisible() && line->isEnabled() && !line->isReadOnly()) {
                    field = line;
                    return true;
                }
            return false;
        };
        if (!QTest::qWaitFor(freeField, quarnetWaitCeilingMs))
            return false;
        field->setFocus();
        // A digit suits a free text field as well as one that takes numbers only.
        QTest::keyClicks(field, "1");
        return true;
    }
};

} // namespace

class TestFormsKeepTypedInput : public QObject
{
    Q_OBJECT
private slots:
    void escapeAsksBeforeDroppingTypedInput_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("edit"); // a button that changes a value, where the form has no text to type
        QTest::newRow("printer settings")
            << "Imprimante de ticket" << QStringList { "imprimante-reseau-afficher" } << QString();
        QTest::newRow("Nouvelle épargne") << "Épargnes clients" << QStringList { "Nouvelle épargne" } << QString();
        QTest::newRow("Nouvelle dépense") << "Sorties d'argent" << QStringList { "Nouvelle dépense" } << QString();
        QTest::newRow("Ajouter un produit") << "Catalogue" << QStringList { "Ajouter" } << QString();
        // The only row with a button to tap: it changes a value of the return without any typing.
        QTest::newRow("Retour client") << "Retour client" << QStringList {} << "plus";
        QTest::newRow("password") << "Changer mon mot de passe" << QStringList {} << QString();
        QTest::newRow("receipt settings") << "Ticket de caisse" << QStringList {} << QString();
    }
    void escapeAsksBeforeDroppingTypedInput()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, steps);
        QFETCH(QString, edit);
        Fixture f;
        Navigator* navigator = f.harness.navigator();

        // Nothing changed: the key closes the form at once.
        QPointer<QWidget> form = f.open(entry, steps);
        QVERIFY(form);
        // Taken once the steps are done, so the key must remove exactly one page, the form, and
        // not the list it was opened from.
        const int depth = navigator->depth();
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), depth - 1);
        // The QPointer turns null when the widget is destroyed, which proves more than the page
        // being hidden.
        QTRY_VERIFY(!form);
        QVERIFY(!f.harness.find("quitter-sans-enregistrer"));

        // One value changed: the key asks first, and the form stays until the user leaves it.
        form = f.open(entry, steps);
        QVERIFY(form);
        QVERIFY(f.changeOneInput(form, edit));
        f.harness.settle();
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(f.harness.find("quitter-sans-enregistrer"));
        // Putting the question must not destroy the form: what was typed lives in it.
        QVERIFY(form);
        QVERIFY(navigator->top() != form.data()); // the question is over it
        f.harness.click("quitter-sans-enregistrer");
        // Confirming the departure destroys the form, as the plain Escape did above.
        QTRY_VERIFY(!form);
    }
};

QUARNET_TEST(TestFormsKeepTypedInput)

} // namespace tst_forms_keep_typed_input

#include "tst_forms_keep_typed_input.moc"
