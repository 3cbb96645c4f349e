/*
 * Follows salary advances from the form to the list, the sync queue and the server. The fixture
 * plays a server with a memory: what is posted joins the list that later reads return. The tests
 * use it to compare what the screen shows before and after an unsent advance is accepted, and to
 * leave a screen while it is sending or reading. Others cover the employee's own view, the reading
 * of typed amounts, and the messages the form gives when nothing can be saved.
 */
#include "../staff_fixture.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/expense/data/salary_advance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/domain/attendance.h"
#include "features/expense/presentation/salary_advances_screen.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "utilisateur_de_test.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_salary_advances_screen {

namespace {

// The last name is fixed, so a user given as "Jean" is expected as "Jean K" on the screens.
QJsonObject utilisateur(const QString& id, const QString& prenom, const QString& role, bool actif = true)
{
    return utilisateurJson(id, role, { { "firstName", prenom }, { "lastName", "K" }, { "active", actif } });
}

// A signed-in owner's device with shop "s1" and the server's advances of March.
struct Appareil : EcransDuPersonnel
{
    Appareil() : EcransDuPersonnel("OWNER")
    {
        // The shop's row has to be in the local database before a screen opens on it.
        garderAkwa();
        // The handler reads `avances` when the request comes, so a test can change the list after
        // the fixture is built.
        t.server.on("GET", "/api/shops/s1/salary-advances", [this](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject {
                { "month", r.query.queryItemValue("month") }, { "currency", "XAF" }, { "advances", avances } });
        });
        t.server.on("POST", "/api/shops/s1/salary-advances", [this](const RecordedRequest& r) {
            // The reply repeats the `clientId` it was sent beside an id of its own, so the
            // device's entry and the server's can be told to be the same advance.
            const QJsonObject accepte { { "id", "srv-new" }, { "clientId", r.json()["clientId"] },
                { "employeeId", r.json()["employeeId"] }, { "employeeName", "Jean K" },
                { "amount", r.json()["amount"] }, { "currency", "XAF" }, { "paymentMethod", r.json()["paymentMethod"] },
                { "recordedAt", t.clock.now().toUTC().toString(Qt::ISODate) } };
            // Put first, the accepted advance takes the place that the waiting one had at the head
            // of the list.
            avances.prepend(accepte);
            return FakeResponse::json(accepte, 201);
        });
        // The users come out of order, with a lower-case name, an owner and an inactive employee,
        // so that the form's filter and its sorting both have something to do.
        t.server.on("GET", "/api/organizations/org-1/users",
            FakeResponse::json(QJsonArray { utilisateur("owner", "Awa", "OWNER"), utilisateur("e2", "zoé", "EMPLOYEE"),
                utilisateur("e1", "Jean", "EMPLOYEE"), utilisateur("e3", "Ancien", "EMPLOYEE", false) }));
    }

    SalaryAdvancesScreen* ouvrir(bool mine)
    {
        return EcransDuPersonnel::ouvrir(new SalaryAdvancesScreen(t.container, boutiqueDuPersonnel(), mine));
    }
    // The form of a new advance, opened from the screen shown, once it has read the employees.
    GiveSalaryAdvanceScreen* ouvrirLeFormulaire()
    {
        // A null return means that the button could not be clicked, that another screen is on top,
        // or that the employees never came, so callers verify the result before filling the form
        // in.
        if (!harness.click("avance-nouvelle"))
            return nullptr;
        harness.settle();
        auto* form = qobject_cast<GiveSalaryAdvanceScreen*>(harness.navigator()->top());
        // The form is usable only once its employees are read; before that the list of choices
        // would be empty.
        if (!form || !waitFor([form] { return form->employes().has_value(); }))
            return nullptr;
        harness.settle();
        return form;
    }
    // The first employee offered, `montant`, paid by the second way offered.
    void remplir(const QString& montant)
    {
        // The choices are made by position, so the employee list must already be filled. With the
        // fixture's users, index 0 is Jean K.
        harness.find<DropdownFormField>("avance-employe")->comboBox()->setCurrentIndex(0);
        harness.find<TextFormField>("avance-montant")->setText(montant);
        harness.find<DropdownFormField>("avance-mode")->comboBox()->setCurrentIndex(1);
    }

    // This initialiser runs before the constructor's body, so the list is ready when the handlers
    // are registered.
    QJsonArray avances { QJsonObject { { "id", "a1" }, { "employeeId", "e2" }, { "employeeName", "Zoé K" },
        { "amount", 5000 }, { "currency", "XAF" }, { "paymentMethod", "CASH" },
        { "recordedAt", "2026-03-01T10:00:00Z" }, { "recordedBy", "Awa" } } };
};

} // namespace

class TestSalaryAdvancesScreen : public QObject
{
    Q_OBJECT
private slots:
    void anAdvanceGivenOfflineShowsFirstUntilItIsSent()
    {
        Appareil d;
        SalaryAdvancesScreen* ecran = d.ouvrir(false);
        QVERIFY(d.harness.shows("Zoé K"));
        QVERIFY(d.harness.find<QPushButton>("annuler-avance-a1"));

        // The form is opened while still online because its employees come from the server; the
        // connection is cut only afterwards.
        QVERIFY(d.ouvrirLeFormulaire());
        d.t.connectivity.setOnline(false);
        QComboBox* employes = d.harness.find<DropdownFormField>("avance-employe")->comboBox();
        // Of four users, the owner and the inactive one are left out. Jean comes before zoé
        // although the server lists them the other way round.
        QCOMPARE(employes->count(), 2); // active non-owners, by name
        QCOMPARE(employes->itemText(0), "Jean K");
        d.remplir("1500,5");
        // The signal awaited belongs to the list under the form: saving has to make that list load
        // again with the new advance.
        QVERIFY(d.harness.clickAndWait("avance-verser", ecran, &EcranDuMois::chargementTermine));
        QTRY_COMPARE(d.harness.navigator()->top(), ecran);
        d.harness.settle();

        const MoisDAvances mois = *ecran->moisCharge();
        QCOMPARE(mois.advances.size(), 2);
        // The unsent advance comes before a1, which the server already knew.
        QVERIFY(mois.advances[0].enAttente);
        QCOMPARE(mois.advances[0].amount, 1500.5);
        QVERIFY(d.harness.shows("À transmettre au serveur"));
        // An advance still waiting has no cancel button; it gets one below, under the server's id.
        QVERIFY(!d.harness.find<QPushButton>("annuler-avance-" + mois.advances[0].id));
        QVERIFY(d.harness.shows("Espèces hors caisse du jour"));

        d.t.connectivity.setOnline(true);
        await(d.t.container.read(salaryAdvanceRepositoryProvider).flushPending());
        const QJsonObject envoi = d.t.server.requestsTo("POST", "/api/shops/s1/salary-advances")[0].json().toObject();
        // The name serves the display on the device and is not sent. The note was never filled in,
        // so its key is absent rather than empty.
        QVERIFY(!envoi.contains("employeeName"));
        QVERIFY(!envoi.contains("note"));
        // The reads are counted before the screens are told of the change, to compare with the
        // count afterwards.
        const int lectures = d.t.server.count("GET", "/api/shops/s1/salary-advances");
        prevenirLesEcrans(d.t.container);
        QTRY_VERIFY(!d.harness.shows("À transmettre au serveur"));
        QVERIFY(d.harness.find<QPushButton>("annuler-avance-srv-new"));
        // No further read took place: the screen replaced the waiting row with the accepted one
        // from what the device had kept.
        QCOMPARE(d.t.server.count("GET", "/api/shops/s1/salary-advances"), lectures);
    }

    // The advances left (back) while a new one is being sent: the answer comes once the screen is gone, and the
    // advance is on the server with nothing left waiting.
    void leavingTheAdvancesWhileOneIsSentKeepsIt()
    {
        Appareil d;
        const QString path = "/api/shops/s1/salary-advances";
        auto* ecran = new SalaryAdvancesScreen(d.t.container, boutiqueDuPersonnel(), false);
        QVERIFY(d.harness.pushAndWait(ecran, &EcranDuMois::chargementTermine));
        // The form is opened and filled in within the lambda, while the screen to be left is the
        // list beneath it.
        QVERIFY(d.harness.leaveWhileItsRequestRuns(d.t.server, "POST", path, ecran, [&d] {
            QVERIFY(d.ouvrirLeFormulaire());
            d.remplir("1500");
            QVERIFY(d.harness.click("avance-verser"));
        }));
        QCOMPARE(d.t.server.count("POST", path), 1);
        // The amount travels as a JSON number, not as the text typed.
        QCOMPARE(d.t.server.requestsTo("POST", path).first().json().toObject().value("amount").toDouble(), 1500.0);
        QVERIFY(await(d.t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());
    }

    void leavingWhileTheMonthIsReadIsHarmless()
    {
        Appareil d;
        const QJsonObject mars { { "month", "2026-03" }, { "currency", "XAF" }, { "advances", d.avances } };
        // This replaces the fixture's answer with one 300 ms late, which leaves time to go back
        // while the read is pending.
        d.t.server.on("GET", "/api/shops/s1/salary-advances", FakeResponse::json(mars).delayed(300));
        // A plain first screen gives the pop below something to return to.
        d.harness.show(new QLabel("Accueil"));
        // A QPointer turns null when its object is deleted, which is how the test sees that the
        // screen is really gone.
        QPointer<SalaryAdvancesScreen> ecran = new SalaryAdvancesScreen(d.t.container, boutiqueDuPersonnel(), false);
        d.harness.navigator()->push(ecran);
        // Going back must wait until the server has the request; otherwise the screen might leave
        // before its read began.
        QTRY_COMPARE(d.t.server.count("GET", "/api/shops/s1/salary-advances"), 1);
        d.harness.navigator()->pop();
        d.harness.settle();
        QVERIFY(!ecran);
        // The month still comes in and is kept on the device; nothing touches the screen that is gone.
        SalaryAdvanceRepository& depot = d.t.container.read(salaryAdvanceRepositoryProvider);
        QTRY_VERIFY(await(depot.moisEnCache("s1", moisDe(QDate(2026, 3, 2)), false)));
        // One more turn of the event loop lets a late callback run, and fail here if it still used
        // the deleted screen.
        d.harness.settle();
    }

    void theOwnViewHasNoManagement()
    {
        Appareil d;
        // A cancelled advance of another employee, added before either view is opened, so that
        // both have one to show.
        d.avances.append(
            QJsonObject { { "id", "a2" }, { "employeeId", "e1" }, { "employeeName", "Jean K" }, { "amount", 2000 },
                { "currency", "XAF" }, { "recordedAt", "2026-03-01T09:00:00Z" }, { "cancelled", true } });
        // The employee's own view reads a route of its own, which the fixture does not answer by
        // default.
        d.t.server.on("GET", "/api/shops/s1/salary-advances/mine",
            FakeResponse::json(
                QJsonObject { { "month", "2026-03" }, { "currency", "XAF" }, { "advances", d.avances } }));
        SalaryAdvancesScreen* ecran = d.ouvrir(true);
        // This view names an advance by its day, where the owner's view shows the employee.
        QVERIFY(d.harness.shows("Avance du 01/03"));
        QVERIFY(d.harness.shows("Annulée"));
        QVERIFY(!d.harness.find("avance-nouvelle"));
        QVERIFY(!d.harness.find("annuler-avance-a1"));
        QVERIFY(!d.harness.shows("Par employé"));
        // The cancelled advance stays on the screen but is not counted: two are listed, one was
        // paid.
        QVERIFY(d.harness.shows("1 avance(s) versée(s)"));

        d.ouvrir(false);
        QVERIFY(d.harness.shows("Par employé"));
        ecran = qobject_cast<SalaryAdvancesScreen*>(d.harness.navigator()->top());
        // The owner's list keeps the cancelled advance as well; it only loses its cancel button.
        QCOMPARE(ecran->visibles().size(), 2);
        QVERIFY(!d.harness.find<QPushButton>("annuler-avance-a2")); // cancelled
        QVERIFY(d.harness.find<QPushButton>("annuler-avance-a1"));
    }

    void theFormRefusesWhatIsNotAnAmount_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("montant"); // 0: refused
        // The spaces around the number are dropped and the comma is read as a decimal sign, which
        // gives 1500.5.
        QTest::newRow("decimal comma") << " 1500,5 " << 1500.5;
        QTest::newRow("point") << "2000.25" << 2000.25;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-5" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        // A space between the thousands is accepted, since amounts are commonly written that way.
        QTest::newRow("grouped as written") << "1 500" << 1500.0;
        // "inf" and "nan" are numbers to Qt's parser, so refusing them takes more than a failed
        // conversion.
        QTest::newRow("infinity") << "inf" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void theFormRefusesWhatIsNotAnAmount()
    {
        QFETCH(QString, texte);
        QFETCH(double, montant);
        const std::optional<double> lu = GiveSalaryAdvanceScreen::montantLu(texte);
        // A refusal comes back as an empty optional, which value_or turns into the table's 0.
        QCOMPARE(lu.value_or(0), montant);
    }

    void savingWithoutChoicesShowsTheFieldsMessages()
    {
        Appareil d;
        auto* form = new GiveSalaryAdvanceScreen(d.t.container, boutiqueDuPersonnel());
        QVERIFY(d.harness.showAndWait(form, &GiveSalaryAdvanceScreen::employesCharges));
        // The amount is filled in but unusable and the two choices are untouched, so one click has
        // three different reasons to refuse.
        d.harness.find<TextFormField>("avance-montant")->setText("inf");
        QVERIFY(d.harness.click("avance-verser"));
        d.harness.settle();
        // The three messages appear together, so the user is not led through them one click at a
        // time.
        QCOMPARE(d.harness.find<DropdownFormField>("avance-employe")->errorText(), "Choisissez un employé.");
        QCOMPARE(d.harness.find<TextFormField>("avance-montant")->errorText(), "Entrez un montant valide.");
        QCOMPARE(d.harness.find<DropdownFormField>("avance-mode")->errorText(), "Dites d’où vient l’argent.");
        // The refusal comes before the queue: nothing may be left waiting to be sent later.
        QVERIFY(await(d.t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());
    }

    void anOrganisationWithOnlyItsOwnerOffersNoEmployee()
    {
        Appareil d;
        d.t.server.on("GET", "/api/organizations/org-1/users",
            FakeResponse::json(QJsonArray { utilisateur("owner", "Awa", "OWNER") }));
        auto* form = new GiveSalaryAdvanceScreen(d.t.container, boutiqueDuPersonnel());
        QVERIFY(d.harness.showAndWait(form, &GiveSalaryAdvanceScreen::employesCharges));
        QVERIFY(d.harness.shows("Aucun employé actif : ajoutez-en un dans Administration pour lui verser une avance."));
        // With nobody to choose, the button is disabled as well, so the form cannot be submitted
        // at all.
        QVERIFY(!d.harness.find<QPushButton>("avance-verser")->isEnabled());
    }
};

QUARNET_TEST(TestSalaryAdvancesScreen)

} // namespace tst_salary_advances_screen

#include "tst_salary_advances_screen.moc"
