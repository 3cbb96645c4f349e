/*
 * Exercises the payroll month and the payslip against a fake server, signed in as the owner. The
 * month screen is opened on three employees whose payslips are in different states, and the tests
 * read its buttons, its warnings and the request its pay dialog sends. The payslip screen is
 * opened apart, on a single payslip, to check the name and place of the PDF it writes. The signal
 * spies are created before the action they watch, so a quick answer is not missed.
 */
#include "../staff_fixture.h"
#include "features/expense/presentation/payroll_screen.h"
#include "features/expense/presentation/payslip_screen.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "temporary_home.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace tst_payroll_screens {

namespace {

// One employee's row in the month. An empty `statut` leaves the payslip key out altogether, which
// is how an employee without a payslip is represented. The figures agree with each other: 80000 of
// salary and 5000 of commission make 85000.
QJsonObject ligne(const QString& id, const QString& statut)
{
    QJsonObject l { { "employeeId", id }, { "employeeName", QString("Employé " + id) }, { "baseSalary", 80000 },
        { "commissionRate", 2.5 }, { "commission", 5000 }, { "netToPay", 85000 } };
    if (!statut.isEmpty())
        l.insert("payslip", QJsonObject { { "id", QString("p-" + id) }, { "status", statut }, { "netToPay", 85000 } });
    return l;
}

// A payslip that differs only by the employee's name, the part of the PDF's file name under test.
// Its established, unpaid status is what makes the pay and redo buttons appear.
QJsonObject fiche(const QString& nom)
{
    return { { "id", "p1" }, { "employeeId", "e1" }, { "employeeName", nom }, { "month", "2025-03" },
        { "currency", "XAF" }, { "netToPay", 85000 }, { "status", "ESTABLISHED" },
        { "establishedAt", "2025-03-31T10:00:00Z" } };
}

struct Appareil : EcransDuPersonnel
{
    Appareil() : EcransDuPersonnel("OWNER")
    {
        // The month asked for is sent back with the same three rows whatever it is, so a
        // difference between two months on the screen comes from the screen itself and not from
        // the data.
        t.server.on("GET", "/api/organizations/org-1/payroll", [](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject { { "month", r.query.queryItemValue("month") }, { "currency", "XAF" },
                { "employees", QJsonArray { ligne("e1", "PAID"), ligne("e2", "ESTABLISHED"), ligne("e3", "") } } });
        });
        t.server.on("PUT", "/api/organizations/org-1/employees/e3/compensation", FakeResponse::empty());
    }

    // This hides the base's template of the same name, so the call has to be qualified. It returns
    // once the first month is loaded.
    PayrollScreen* ouvrir() { return EcransDuPersonnel::ouvrir(new PayrollScreen(t.container, boutiqueDuPersonnel())); }
};

} // namespace

class TestPayrollScreens : public QObject
{
    Q_OBJECT

    TemporaryHome m_home;

private slots:
    // The home is entered before the tests run because the payslip test deletes the whole
    // Downloads folder.
    void initTestCase() { QVERIFY(m_home.enter()); }

    void theRedoWarning_data()
    {
        QTest::addColumn<double>("ecart");
        QTest::addColumn<bool>("conges");
        QTest::addColumn<QString>("attendu");
        const QString chiffres = "Les chiffres ont changé depuis l’arrêt de la fiche : refaites-la.";
        const QString leave = "Les congés ont changé depuis l’arrêt de la fiche : refaites-la.";
        // The gap between the pay and the payslip counts from half a hundredth, in either
        // direction: 0.004 is passed over, 0.005 is not.
        QTest::newRow("0.004") << 0.004 << false << QString();
        QTest::newRow("+0.005") << 0.005 << false << chiffres;
        QTest::newRow("-0.005") << -0.005 << false << chiffres;
        QTest::newRow("congés") << 0.0 << true << leave;
        // When both have changed, the message about the figures wins and the one about leave is
        // not shown.
        QTest::newRow("les deux") << 1.0 << true << chiffres;
    }
    void theRedoWarning()
    {
        QFETCH(double, ecart);
        QFETCH(bool, conges);
        QFETCH(QString, attendu);
        LigneDePaie l;
        l.netToPay = 85000;
        l.leaveChangedSinceEstablished = conges;
        // The payslip carries the gap and the line keeps 85000, so "-0.005" compares 84999.995
        // with 85000.
        l.payslip = ResumeFiche { "p", StatutFiche::etablie, 85000 + ecart };
        QCOMPARE(PayrollScreen::avertissement(l).value_or(QString()), attendu);
        // Once paid, the same line gives no warning, even with a gap of 1.0 and changed leave.
        l.payslip->status = StatutFiche::payee;
        QVERIFY(!PayrollScreen::avertissement(l));
        QCOMPARE(PayrollScreen::libelleDeCommission(2.5), "Commission (2,50 %)");
        // A zero rate drops the percentage instead of showing "0,00 %".
        QCOMPARE(PayrollScreen::libelleDeCommission(0), "Commission");
    }

    void theMonthAndItsButtons()
    {
        Appareil d;
        PayrollScreen* ecran = d.ouvrir();
        QVERIFY(d.harness.shows("1 fiche(s) payée(s) sur 3"));
        QVERIFY(d.harness.shows("Commission (2,50 %)"));
        // The paid employee's pay can still be set in the month first shown, but the payslip can
        // no longer be established again.
        QVERIFY(d.harness.find("paie-regler-e1"));
        QVERIFY(!d.harness.find("paie-etablir-e1"));
        // The same button changes its words: e2 already has an unpaid payslip to redo, e3 has none
        // yet.
        QCOMPARE(d.harness.find<QPushButton>("paie-etablir-e2")->text(), "Refaire la fiche");
        QCOMPARE(d.harness.find<QPushButton>("paie-etablir-e3")->text(), "Arrêter la fiche");
        QCOMPARE(d.harness.find<QPushButton>("paie-voir-e1")->text(), "Voir la fiche");
        // In a past month a paid payslip can no longer change the pay.
        QSignalSpy fin(ecran, &EcranDuMois::chargementTermine);
        ecran->changerDeMois(-1);
        QTRY_VERIFY(!fin.isEmpty());
        d.harness.settle();
        QVERIFY(!d.harness.find("paie-regler-e1"));
        // An unpaid payslip in a past month can still be redone, so e2 keeps the button that e1
        // has lost.
        QVERIFY(d.harness.find("paie-regler-e2"));
    }

    void theCompensationDialog_data()
    {
        // An empty `envoye` means that no request may leave; an empty `message` means that the row
        // does not check for one.
        QTest::addColumn<QString>("salaire");
        QTest::addColumn<QString>("taux");
        QTest::addColumn<QString>("envoye");
        QTest::addColumn<QString>("message");
        QTest::newRow("vides") << ""
                               << "" << QString() << QString();
        // Qt's number parsing accepts "nan" and "inf", so these need a check of their own to be
        // kept off the wire.
        QTest::newRow("nan") << "nan"
                             << "inf" << QString() << QString();
        // 100 is the highest rate accepted. The field left blank is absent from the request, so it
        // cannot overwrite the stored salary.
        QTest::newRow("100") << ""
                             << "100"
                             << R"({"commissionRate":100})" << QString();
        // Zero is a value to send, unlike a blank field.
        QTest::newRow("zéro") << "0"
                              << ""
                              << R"({"baseSalary":0})" << QString();
        QTest::newRow("virgule") << ""
                                 << "12,5"
                                 << R"({"commissionRate":12.5})" << QString();
        QTest::newRow("100.5") << ""
                               << "100.5" << QString()
                               << "Valeurs refusées : un salaire est positif, un taux va de 0 à 100.";
    }
    void theCompensationDialog()
    {
        QFETCH(QString, salaire);
        QFETCH(QString, taux);
        QFETCH(QString, envoye);
        QFETCH(QString, message);
        Appareil d;
        d.ouvrir();
        // The employee must be e3, the one whose compensation route the fixture answers.
        QVERIFY(d.harness.click("paie-regler-e3"));
        d.harness.settle();
        d.harness.find<QLineEdit>("paie-salaire-base")->setText(salaire);
        d.harness.find<QLineEdit>("paie-taux")->setText(taux);
        QVERIFY(d.harness.click("paie-regler-valider"));
        // Without this wait, an empty request list could merely mean that the request had not left
        // yet.
        QVERIFY(waitUntilQuiet());
        d.harness.settle();
        if (envoye.isEmpty()) {
            QVERIFY(d.t.server.requestsTo("PUT", "/api/organizations/org-1/employees/e3/compensation").isEmpty());
        } else {
            QTRY_COMPARE(d.t.server.requestsTo("PUT", "/api/organizations/org-1/employees/e3/compensation").size(), 1);
            // The whole body is compared, so an additional key fails the row as surely as a wrong
            // value.
            QCOMPARE(d.t.server.requestsTo("PUT", "/api/organizations/org-1/employees/e3/compensation").first().json(),
                QJsonDocument::fromJson(envoye.toUtf8()).object());
        }
        if (!message.isEmpty())
            QVERIFY(d.harness.shows(message));
    }

    void thePayslipPdfStaysInTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("fichier");
        QTest::newRow("deux espaces") << "Awa  Diallo"
                                      << "fiche-de-paie-2025-03-Awa-Diallo.pdf";
        // The name is ../a\b:c once the C++ escape is read. One of the leading dots goes, and the
        // slash, backslash and colon each become an underscore, giving "._a_b_c".
        QTest::newRow("chemin") << "../a\\b:c"
                                << "fiche-de-paie-2025-03-._a_b_c.pdf";
    }
    void thePayslipPdfStaysInTheDownloadsFolder()
    {
        QFETCH(QString, nom);
        QFETCH(QString, fichier);
        Appareil d;
        d.t.server.on("GET", "/api/shops/s1/payslips/p1", FakeResponse::json(fiche(nom)));
        auto* ecran = new PayslipScreen(d.t.container, boutiqueDuPersonnel(), "p1", false);
        QSignalSpy charge(ecran, &PayslipScreen::chargementTermine);
        d.harness.show(ecran);
        QTRY_VERIFY(!charge.isEmpty());
        d.harness.settle();
        QVERIFY(d.harness.find("paie-payer") && d.harness.find("paie-refaire"));
        const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // The folder goes entirely, so the previous row's PDF cannot be counted and the action has
        // to manage without an existing folder.
        QDir(dossier).removeRecursively();
        QSignalSpy fait(ecran, &PayslipScreen::actionTerminee);
        QVERIFY(d.harness.click("paie-partager"));
        QTRY_VERIFY(!fait.isEmpty());
        const QStringList ecrits = QDir(dossier).entryList(QDir::Files);
        QCOMPARE(ecrits, QStringList { fichier });
        // A name whose "../" had survived would climb out of Downloads, so the home itself is
        // searched for stray PDFs.
        QVERIFY(QDir(m_home.path()).entryList({ "*.pdf" }, QDir::Files).isEmpty());
    }
};

QUARNET_TEST(TestPayrollScreens)

} // namespace tst_payroll_screens

#include "tst_payroll_screens.moc"
