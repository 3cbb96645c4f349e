/*
 * Checks the commission and leave rules without a server: the sentence that explains a commission,
 * how rates and days are written, how typed numbers are accepted, and how JSON answers are read.
 * Most cases are rows of a table run through one slot. A recurring point is the difference between
 * a value that is absent and one that is zero, above all for the margin, because it changes both
 * the calculation and the wording. Expected texts are compared character for character, so a
 * change of wording in the domain code must be repeated here.
 */
#include "features/expense/domain/commission.h"
#include "features/expense/domain/leave.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>

#include <QTest>

namespace tst_commission_leave_rules {

namespace {

// Fills only the fields given here and a fixed employee id; the rest keep their defaults. An empty
// margin means that none is known, which is not the same as a margin of 0.
LigneCommission ligne(double rate, std::optional<double> margin, double net, double commission)
{
    LigneCommission l;
    l.employeeId = "e1";
    l.rate = rate;
    l.margin = margin;
    l.net = net;
    l.commission = commission;
    return l;
}

} // namespace

class TestCommissionLeaveRules : public QObject
{
    Q_OBJECT
private slots:
    void theCalculationSentence_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QVariant>("margin");
        QTest::addColumn<double>("net");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("sentence");
        // An invalid QVariant stands for "no margin" in the table; the test turns it into an empty
        // optional.
        const QVariant aucune;
        QTest::newRow("no rate, own") << 0.0 << aucune << 1000.0 << true
                                      << "Aucun taux n’est réglé pour vous : pas de commission.";
        // The rate is looked at before the margin: with a margin of 500 the sentence still says
        // that no rate is set.
        QTest::newRow("no rate, shop")
            << 0.0 << QVariant(500.0) << 1000.0 << false
            << "Aucun taux réglé : pas de commission. Réglez un pourcentage et elle se calcule toute seule.";
        // Without a margin the rate applies to net sales: 40,000 × 2.5 / 100 = 1,000.
        QTest::newRow("net only") << 2.5 << aucune << 40000.0 << false << "2,5 % × 40 000 FCFA = 1 000 FCFA";
        QTest::newRow("net only, nothing sold") << 5.0 << aucune << 0.0 << true << "5 % de 0 FCFA = 0 FCFA";
        // A known margin replaces net sales as the base: 5 % of 20,000 is 1,000, where 5 % of the
        // net 40,000 would be 2,000.
        QTest::newRow("margin") << 5.0 << QVariant(20000.0) << 40000.0 << true
                                << "5 % × marge 20 000 FCFA = 1 000 FCFA";
        QTest::newRow("margin 0, shop")
            << 2.5 << QVariant(0.0) << 40000.0 << false
            << "2,5 % de la marge = 0 FCFA : aucun bénéfice réalisé sur ses ventes ce mois-ci (une marge négative ne "
               "donne pas de commission).";
        // 2.5 % of -300 would be -7.5; the commission stops at 0 and the sentence says why.
        QTest::newRow("negative margin, own")
            << 2.5 << QVariant(-300.0) << 40000.0 << true
            << "2,5 % de la marge = 0 FCFA : aucun bénéfice réalisé sur vos ventes ce mois-ci (une marge négative ne "
               "donne pas de commission).";
        // The margin is 0 here as well, but net sales are 0 too, so the reason given is that
        // nothing was sold and not that there was no profit.
        QTest::newRow("margin, nothing sold, shop")
            << 2.5 << QVariant(0.0) << 0.0 << false
            << "2,5 % de 0 FCFA = 0 FCFA : cet employé n’a rien vendu ce mois-ci.";
        QTest::newRow("margin, nothing sold, own")
            << 2.5 << QVariant(0.0) << 0.0 << true << "2,5 % de 0 FCFA = 0 FCFA : vous n’avez rien vendu ce mois-ci.";
    }
    void theCalculationSentence()
    {
        QFETCH(double, rate);
        QFETCH(QVariant, margin);
        QFETCH(double, net);
        QFETCH(bool, mine);
        QFETCH(QString, sentence);
        const std::optional<double> marge = margin.isValid() ? std::optional<double>(margin.toDouble()) : std::nullopt;
        // The row does not work out its own commission, so the test supplies it by the same rule:
        // margin if known and never below 0, otherwise net sales.
        const double commission = marge ? std::max(0.0, *marge * rate / 100) : net * rate / 100;
        QCOMPARE(phraseDeCalcul(ligne(rate, marge, net, commission), "XAF", mine), sentence);
    }

    void aRateIsWrittenWithACommaOnCardsAndAPointInTheDialog()
    {
        // The comma is the default separator and the point has to be asked for. Whole rates carry
        // no decimals in either form.
        QCOMPARE(texteDuTaux(2.5), "2,5");
        QCOMPARE(texteDuTaux(2.5, '.'), "2.5");
        QCOMPARE(texteDuTaux(5), "5");
        QCOMPARE(texteDuTaux(5, '.'), "5");
        QCOMPARE(texteDuTaux(0), "0");
    }

    void aRowWithoutMarginHasNoneAndTheTotalCountsEveryRow()
    {
        // A fractional salesCount of 3.7 is cut to 3, not rounded to 4.
        const QJsonObject sans { { "employeeId", "e1" }, { "employeeName", "Jean" }, { "salesCount", 3.7 },
            { "gross", 10 }, { "returned", 0 }, { "net", 10 }, { "rate", 5 }, { "commission", 150 } };
        // Starting from a copy means the two rows differ only in the fields set below.
        QJsonObject avec = sans;
        avec.insert("employeeId", "e2");
        avec.insert("margin", 0);
        avec.insert("uncostedLines", 2);
        const MoisDeCommissions mois = MoisDeCommissions::fromJson(
            { { "month", "2026-03" }, { "currency", "XAF" }, { "employees", QJsonArray { sans, avec } } });
        // An absent margin stays empty while a margin of 0 is kept as 0. An absent uncostedLines,
        // in contrast, reads as 0.
        QVERIFY(!mois.employees[0].margin);
        QCOMPARE(mois.employees[0].uncostedLines, 0);
        QCOMPARE(mois.employees[0].salesCount, 3);
        QCOMPARE(mois.employees[1].margin, 0.0);
        QCOMPARE(mois.employees[1].uncostedLines, 2);
        // 150 + 150: the row without a margin counts as much as the other.
        QCOMPARE(mois.totalDesCommissions(), 300.0);
        // gross is required: without it the whole month is refused and no zero is assumed.
        QJsonObject sansBrut = sans;
        sansBrut.remove("gross");
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
            MoisDeCommissions::fromJson(
                { { "month", "2026-03" }, { "currency", "XAF" }, { "employees", QJsonArray { sansBrut } } }));
    }

    void proposedWorkingDays_data()
    {
        QTest::addColumn<QDate>("debut");
        QTest::addColumn<QDate>("fin");
        QTest::addColumn<double>("jours");
        // 7 March 2026 is a Saturday. Saturday and Monday count and the Sunday between them does
        // not, which makes 2.
        QTest::newRow("Saturday to Monday") << QDate(2026, 3, 7) << QDate(2026, 3, 9) << 2.0;
        QTest::newRow("a lone Sunday") << QDate(2026, 3, 8) << QDate(2026, 3, 8) << 0.0;
        // 30 and 31 December 2026 are Wednesday and Thursday; 1 and 2 January, Friday and Saturday.
        QTest::newRow("over the new year") << QDate(2026, 12, 30) << QDate(2027, 1, 2) << 4.0;
        // Both ends are Sundays, so 8 calendar days give 6. 1 January is counted like any other
        // Friday.
        QTest::newRow("27 December to 3 January") << QDate(2026, 12, 27) << QDate(2027, 1, 3) << 6.0;
        // A reversed range gives 0, never a negative number of days.
        QTest::newRow("end before start") << QDate(2026, 3, 9) << QDate(2026, 3, 7) << 0.0;
    }
    void proposedWorkingDays()
    {
        QFETCH(QDate, debut);
        QFETCH(QDate, fin);
        QFETCH(double, jours);
        QCOMPARE(joursOuvresProposes(debut, fin), jours);
    }

    void daysAreWrittenByHalfDays()
    {
        QCOMPARE(joursEcrits(18), "18 j");
        QCOMPARE(joursEcrits(1.5), "1,5 j");
        QCOMPARE(joursEcrits(0), "0 j");
        // A negative number keeps its sign and its half day.
        QCOMPARE(joursEcrits(-1.5), "-1,5 j");
    }

    void typedNumbersOfTheLeaveDialogs_data()
    {
        QTest::addColumn<bool>("droit");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QVariant>("lu");
        QTest::newRow("allowance 60") << true << "60" << QVariant(60.0);
        // Outer spaces are ignored, and both the comma and the point are accepted as decimal
        // separator.
        QTest::newRow("allowance 18,5") << true << " 18,5 " << QVariant(18.5);
        QTest::newRow("allowance 1.5") << true << "1.5" << QVariant(1.5);
        QTest::newRow("allowance 0") << true << "0" << QVariant(0.0);
        // 60.5 is a valid half-day step but lies above the limit of 60, which is itself allowed.
        QTest::newRow("allowance 60,5") << true << "60,5" << QVariant();
        QTest::newRow("allowance -0,5") << true << "-0,5" << QVariant();
        QTest::newRow("allowance empty") << true << "" << QVariant();
        QTest::newRow("allowance inf") << true << "inf" << QVariant();
        QTest::newRow("days 0,5") << false << "0,5" << QVariant(0.5);
        QTest::newRow("days 45") << false << "45" << QVariant(45.0);
        // Zero is refused for the days of a leave, though it is a valid yearly allowance.
        QTest::newRow("days 0") << false << "0" << QVariant();
        // A quarter day is positive but not a multiple of one half.
        QTest::newRow("days 0,25") << false << "0,25" << QVariant();
        QTest::newRow("days nan") << false << "nan" << QVariant();
        // Exponent notation is refused, although 1e3 would stand for a whole positive number.
        QTest::newRow("days 1e3") << false << "1e3" << QVariant();
    }
    void typedNumbersOfTheLeaveDialogs()
    {
        QFETCH(bool, droit);
        QFETCH(QString, texte);
        QFETCH(QVariant, lu);
        const NombreVerifie v = droit ? droitAnnuelSaisi(texte) : joursDeCongeSaisis(texte);
        // Presence is compared first, so the value is read below only when there is one; a refused
        // text must carry the message of its own dialog.
        QCOMPARE(v.valeur.has_value(), lu.isValid());
        if (lu.isValid())
            QCOMPARE(*v.valeur, lu.toDouble());
        else
            QCOMPARE(v.erreur,
                droit ? QStringLiteral("Le droit annuel va de 0 à 60 jours, au demi-jour près.")
                      : QStringLiteral("Le nombre de jours doit être positif, au demi-jour près."));
    }

    void leaveRecordsReadTheirDefaults()
    {
        // The first leave gives neither a status nor a cancelled flag and must read as approved
        // and taken. The second is both rejected and cancelled, so it must not count as taken.
        const QJsonObject json { { "year", 2026 },
            { "employees",
                QJsonArray { QJsonObject { { "employeeId", "e1" },
                    { "leaves",
                        QJsonArray { QJsonObject { { "id", "c1" }, { "startDate", "2026-03-02" },
                                         { "endDate", "2026-03-03" }, { "days", 2 } },
                            QJsonObject { { "id", "c2" }, { "startDate", "2026-04-01" }, { "endDate", "2026-04-01" },
                                { "days", 1 }, { "cancelled", true }, { "status", "REJECTED" } } } } } } } };
        const AnneeDeConges annee = AnneeDeConges::fromJson(json);
        QCOMPARE(annee.employees[0].employeeName, "");
        // A reference into annee, which must therefore outlive it.
        const Conge& pris = annee.employees[0].leaves[0];
        QCOMPARE(pris.status, "APPROVED");
        QVERIFY(pris.estPris());
        QCOMPARE(pris.startDate, QDate(2026, 3, 2));
        const Conge& refuse = annee.employees[0].leaves[1];
        QVERIFY(refuse.estRefuse() && refuse.cancelled && !refuse.estPris());
        // A missing employee list reads as an empty year, but a missing year is an error, since
        // nothing could stand in for it.
        QVERIFY(AnneeDeConges::fromJson({ { "year", 2026 } }).employees.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ArgumentError, AnneeDeConges::fromJson({ { "employees", QJsonArray() } }));
    }
};

QUARNET_GUILESS_TEST(TestCommissionLeaveRules)

} // namespace tst_commission_leave_rules

#include "tst_commission_leave_rules.moc"
