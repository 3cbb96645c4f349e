/*
 * Checks the commissions and leave screens against a fake server that can answer late. Both
 * screens move with changerDeMois and name their period by a key, a month such as "2026-01" for
 * commissions and a year such as "2025" for leave. The delays carry two of the tests: one lets a
 * slow month arrive after the user has moved on, the other keeps a leave request in flight long
 * enough to see the button disabled. The `employe` object is the server's state for leave, and a
 * proposal is added to it, so the next read returns it as pending.
 */
#include "../staff_fixture.h"
#include "features/expense/presentation/commissions_screen.h"
#include "features/expense/presentation/leaves_screen.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/navigator.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_commissions_leaves_screens {

namespace {

// The commission does not follow from net and rate, which would give 1000 × 2.5 % = 25. It tells
// which month a row came from: 222 for February, 333 for any other.
QJsonObject ligne(const QString& mois, double commission)
{
    return { { "employeeId", "e1" }, { "employeeName", "Jean" }, { "salesCount", 3 }, { "gross", 1000 },
        { "returned", 0 }, { "net", 1000 }, { "rate", 2.5 }, { "commission", commission }, { "note", mois } };
}

// A signed-in device (clock 2 March 2026) with the fake server's commissions and leave.
struct Appareil : EcransDuPersonnel
{
    explicit Appareil(const QString& role = "OWNER") : EcransDuPersonnel(role)
    {
        t.server.on("GET", "/api/organizations/org-1/commissions", [this](const RecordedRequest& r) {
            const QString mois = r.query.queryItemValue("month");
            // February answers late: a quick move on must never show it under another month.
            return FakeResponse::json(QJsonObject { { "month", mois }, { "currency", "XAF" },
                                          { "employees", QJsonArray { ligne(mois, mois == "2026-02" ? 222 : 333) } } })
                .delayed(mois == "2026-02" ? 600 : 0);
        });
        // `delai` and `employe` are read when the request arrives, so a test can still change them
        // after the device is built.
        t.server.on("GET", "/api/shops/s1/leaves/mine", [this](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject { { "year", r.query.queryItemValue("year").toInt() },
                                          { "employees", QJsonArray { employe } } })
                .delayed(delai);
        });
        t.server.on("GET", "/api/organizations/org-1/leaves", [this](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject {
                { "year", r.query.queryItemValue("year").toInt() }, { "employees", QJsonArray { employe } } });
        });
        t.server.on("GET", "/api/organizations/org-1/leaves/pending", FakeResponse::json(QJsonArray()));
        // The leave is stored at once and only the answer is held back by `delai`. Its fixed id
        // "new" is what the withdraw button's name, conge-retirer-new, ends with.
        t.server.on("POST", "/api/shops/s1/leaves/propose", [this](const RecordedRequest& r) {
            QJsonObject conge = r.json().toObject();
            conge.insert("id", "new");
            conge.insert("status", "PENDING");
            QJsonArray leaves = employe["leaves"].toArray();
            leaves.append(conge);
            employe.insert("leaves", leaves);
            return FakeResponse::json(conge, 201).delayed(delai);
        });
    }

    int delai = 0;
    // 19.5 days taken out of 18 leave -1.5, shown as "Dépassé de 1,5 j". The figures are
    // constants: a proposal adds to `leaves` but does not change them.
    QJsonObject employe { { "employeeId", "user-1" }, { "employeeName", "Jean" }, { "annualDays", 18 },
        { "takenInYear", 19.5 }, { "remaining", -1.5 }, { "leaves", QJsonArray() } };
};

} // namespace

class TestCommissionsLeavesScreens : public QObject
{
    Q_OBJECT
private slots:
    void aQuickMonthChangeNeverShowsThePreviousMonth()
    {
        Appareil d;
        auto* ecran = d.ouvrir(new CommissionsScreen(d.t.container, boutiqueDuPersonnel(), false));
        QVERIFY(d.harness.find("regler-taux-e1"));
        QVERIFY(d.harness.shows("Taux : 2,5 %"));
        ecran->changerDeMois(-1); // February, slow
        d.harness.settle();
        // The rate button must be gone while February is still loading, so that the earlier
        // month's rows cannot be acted on under the new heading.
        QVERIFY(!d.harness.find("regler-taux-e1"));
        ecran->changerDeMois(-1); // January
        QSignalSpy fin(ecran, &EcranDuMois::chargementTermine);
        // Two ends of loading are awaited, January's quick one and February's, 600 ms late.
        // Stopping at the first would end the test before the late answer had any chance to
        // overwrite January.
        QTRY_VERIFY(fin.size() >= 2);
        QVERIFY(waitUntilQuiet());
        d.harness.settle();
        QCOMPARE(ecran->cle(), "2026-01");
        QCOMPARE(ecran->moisCharge()->totalDesCommissions(), 333.0);
        QVERIFY(!d.harness.shows("222"));
    }

    // 100 is the upper bound and is accepted, 100.5 and -1 fall outside, and a decimal comma is
    // allowed. "inf" has its own row because QString's number parsing accepts it as a valid
    // double, so a check that the text parses is not enough.
    void theRateDialogKeepsOnlyARateFromZeroToAHundred_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("ferme");
        QTest::newRow("100") << "100" << true;
        QTest::newRow("2,5") << "2,5" << true;
        QTest::newRow("100.5") << "100.5" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("abc") << "abc" << false;
        QTest::newRow("inf") << "inf" << false;
    }
    void theRateDialogKeepsOnlyARateFromZeroToAHundred()
    {
        QFETCH(QString, texte);
        QFETCH(bool, ferme);
        Appareil d;
        d.t.server.on("PUT", "/api/organizations/org-1/employees/e1/commission-rate", FakeResponse::empty());
        d.ouvrir(new CommissionsScreen(d.t.container, boutiqueDuPersonnel(), false));
        QVERIFY(d.harness.click("regler-taux-e1"));
        d.harness.settle();
        auto* champ = d.harness.find<QLineEdit>("commission-taux");
        QVERIFY(champ);
        QCOMPARE(champ->text(), "2.5");
        champ->setText(texte);
        QVERIFY(d.harness.click("commission-taux-valider"));
        d.harness.settle();
        // Closing is the sign of acceptance: a refused text leaves the dialog open with its field,
        // an accepted one closes it and sends a single PUT.
        QCOMPARE(d.harness.find("commission-taux") == nullptr, ferme);
        if (ferme)
            QTRY_COMPARE(d.t.server.count("PUT", "/api/organizations/org-1/employees/e1/commission-rate"), 1);
    }

    void aProposalIsAnnouncedThenShownWaiting()
    {
        Appareil d("EMPLOYEE");
        // Without this delay the answer could arrive before the check that the button is disabled
        // during sending.
        d.delai = 200;
        auto* ecran = d.ouvrir(new LeavesScreen(d.t.container, boutiqueDuPersonnel(), true));
        QVERIFY(d.harness.shows("Dépassé de 1,5 j"));
        QVERIFY(d.harness.click("conge-proposer"));
        d.harness.settle();
        auto* picker = d.harness.find<DateRangePicker>("date-range-picker");
        QVERIFY(picker);
        // Saturday 7 to Monday 9 March covers three dates with a Sunday between, and the dialog
        // must propose 2 days.
        picker->choisirJour(QDate(2026, 3, 7));
        picker->choisirJour(QDate(2026, 3, 9));
        QVERIFY(d.harness.click("date-range-enregistrer"));
        QTRY_VERIFY(d.harness.find("conge-jours"));
        QCOMPARE(d.harness.find<QLineEdit>("conge-jours")->text(), "2");
        // The spy is in place before the click, and is tested for emptiness before waiting,
        // because wait() only notices signals emitted after it is called.
        QSignalSpy fini(ecran, &LeavesScreen::actionTerminee);
        QVERIFY(d.harness.click("conge-valider"));
        d.harness.settle();
        QVERIFY(!d.harness.find<QPushButton>("conge-proposer")->isEnabled());
        QTRY_VERIFY(d.harness.shows("Demande envoyée : le propriétaire va la valider ou la refuser."));
        QVERIFY(!fini.isEmpty() || fini.wait(quarnetWaitCeilingMs));
        d.harness.settle();
        QVERIFY(d.harness.shows("En attente"));
        QVERIFY(d.harness.find("conge-retirer-new"));
        QVERIFY(d.harness.find<QPushButton>("conge-proposer")->isEnabled());
    }

    void aPastYearOffersTheAllowanceButNoNewLeave()
    {
        Appareil d;
        auto* ecran = d.ouvrir(new LeavesScreen(d.t.container, boutiqueDuPersonnel(), false));
        QVERIFY(d.harness.find("conge-poser-user-1"));
        auto* reste = d.harness.find("conge-reste-user-1");
        QVERIFY(reste);
        QSignalSpy fin(ecran, &EcranDuMois::chargementTermine);
        // On the leave screen one step is a whole year: from the clock's 2026 it leads to "2025",
        // where the allowance can still be set but no leave can be added.
        ecran->changerDeMois(-1);
        QVERIFY(!fin.isEmpty() || fin.wait(quarnetWaitCeilingMs));
        d.harness.settle();
        QCOMPARE(ecran->cle(), "2025");
        QVERIFY(d.harness.find("conge-droit-user-1"));
        QVERIFY(!d.harness.find("conge-poser-user-1"));
    }
};

QUARNET_TEST(TestCommissionsLeavesScreens)

} // namespace tst_commissions_leaves_screens

#include "tst_commissions_leaves_screens.moc"
