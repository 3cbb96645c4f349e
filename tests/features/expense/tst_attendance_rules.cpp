/*
 * Checks the attendance and salary advance rules on values held in memory. JSON is turned into a
 * month, whose totals, open day and per-user view are then compared with expected figures. The
 * time helpers are fed fixed dates and an explicit current time, so the results do not depend on
 * the day the tests run. Where a slot has a twin ending in _data, Qt Test runs the slot once per
 * row of that table and QFETCH reads the columns by name, so names and types must match on both
 * sides.
 */
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/salary_advance.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_attendance_rules {

namespace {

// Without minutes the key is left out entirely rather than written as null or 0, which lets a test
// feed a day that has no duration.
QJsonObject jour(const QString& id, const QString& employe, const QString& nom, const QString& debut,
    const QString& etat, std::optional<int> minutes = std::nullopt)
{
    QJsonObject json { { "id", id }, { "employeeId", employe }, { "employeeName", nom }, { "startedAt", debut },
        { "state", etat } };
    if (minutes)
        json.insert("minutes", *minutes);
    return json;
}

// The month is fixed at March 2026. No time zone is given, so Qt takes the value as local time.
QDateTime local(int jourDuMois, int heure, int minute)
{
    return QDateTime(QDate(2026, 3, jourDuMois), QTime(heure, minute));
}

} // namespace

class TestAttendanceRules : public QObject
{
    Q_OBJECT
private slots:
    void apiStates_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("etat");
        // Codes are matched with their case: "closed" falls back to nonTerminee, as the empty
        // string does, instead of counting as a finished day.
        QTest::newRow("closed") << "CLOSED" << int(EtatPresence::terminee);
        QTest::newRow("in progress") << "IN_PROGRESS" << int(EtatPresence::enCours);
        QTest::newRow("unfinished") << "UNFINISHED" << int(EtatPresence::nonTerminee);
        QTest::newRow("lower case") << "closed" << int(EtatPresence::nonTerminee);
        QTest::newRow("empty") << "" << int(EtatPresence::nonTerminee);
    }
    void apiStates()
    {
        QFETCH(QString, code);
        QFETCH(int, etat);
        QCOMPARE(int(etatPresenceDepuisApi(code)), etat);
    }

    void totalsPerEmployeeSortedByNameWithoutCase()
    {
        const QJsonArray records {
            jour("1", "e2", "bruno", "2026-03-02T08:00:00", "CLOSED"), // no minutes: 0, still a day
            jour("2", "e1", "Awa", "2026-03-02T08:00:00", "CLOSED", 300),
            jour("3", "e1", "Awa", "2026-03-02T14:00:00", "CLOSED", 120), // same date: one day
            jour("4", "e1", "Awa", "2026-03-03T08:00:00", "UNFINISHED"),
            jour("5", "e1", "Awa", "2026-03-04T08:00:00", "UNFINISHED"),
            jour("6", "e2", "bruno", "2026-03-05T08:00:00", "IN_PROGRESS"),
        };
        // Awa has four records on three dates, so 3 days, 300 + 120 = 420 minutes and 2 unfinished
        // days. Her total comes first although the first record in the list is bruno's.
        const MoisDePresence mois = MoisDePresence::fromJson({ { "month", "2026-03" }, { "records", records } });
        const QList<TotalPresence> totaux = mois.totaux();
        QCOMPARE(totaux.size(), 2);
        QCOMPARE(totaux[0].employeeName, "Awa");
        QCOMPARE(totaux[0].jours, 3);
        QCOMPARE(totaux[0].minutes, 420);
        QCOMPARE(totaux[0].nonTerminees, 2);
        QCOMPARE(totaux[1].employeeName, "bruno");
        QCOMPARE(totaux[1].jours, 2);
        QCOMPARE(totaux[1].minutes, 0);
        QCOMPARE(mois.enCours()->id, "6");
    }

    void currentIsDroppedWhenListedAndTheOwnViewKeepsOnlyTheUsersDays()
    {
        // This open day began on 28 February, so it reaches the March answer through "current" and
        // not through "records".
        const QJsonObject courant = jour("c", "e1", "Awa", "2026-02-28T20:00:00", "IN_PROGRESS");
        MoisDePresence mois = MoisDePresence::fromJson({ { "month", "2026-03" },
            { "records", QJsonArray { jour("x", "e2", "Bruno", "2026-03-02T08:00:00", "IN_PROGRESS") } },
            { "current", courant } });
        QVERIFY(mois.current);
        // With an open day in both places, the one in the records wins over current.
        QCOMPARE(mois.enCours()->id, "x");
        // A manager's own view: another employee's open day is not theirs to end.
        const MoisDePresence duGerant = mois.pourLUtilisateur("manager");
        QVERIFY(duGerant.records.isEmpty());
        QVERIFY(!duGerant.current);
        QVERIFY(!duGerant.enCours());
        // Filtering for e1 removes Bruno's record x, so enCours() falls through to the current day
        // c.
        QCOMPARE(mois.pourLUtilisateur("e1").enCours()->id, "c");
        // An empty user id matches no employee; it does not mean "everyone".
        QVERIFY(mois.pourLUtilisateur("").records.isEmpty());

        // The same day is given both as a record and as current. Keeping both would hold it twice,
        // so current is cleared.
        const MoisDePresence liste = MoisDePresence::fromJson(
            { { "month", "2026-03" }, { "records", QJsonArray { courant } }, { "current", courant } });
        QVERIFY(!liste.current);
    }

    void malformedDayIsRefused()
    {
        // A record with nothing but an id makes the whole month fail instead of being skipped. A
        // missing "records" key fails too: it is not read as an empty month.
        QVERIFY_THROWS_EXCEPTION(std::exception,
            MoisDePresence::fromJson(
                { { "month", "2026-03" }, { "records", QJsonArray { QJsonObject { { "id", "1" } } } } }));
        QVERIFY_THROWS_EXCEPTION(std::exception, MoisDePresence::fromJson({ { "month", "2026-03" } }));
    }

    void durations_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("texte");
        // Minutes are padded to two digits and hours are not: 485 = 8 × 60 + 5 gives "8 h 05".
        QTest::newRow("0") << 0 << "0 h 00";
        QTest::newRow("59") << 59 << "0 h 59";
        QTest::newRow("300") << 300 << "5 h 00";
        QTest::newRow("485") << 485 << "8 h 05";
        QTest::newRow("600") << 600 << "10 h 00";
    }
    void durations()
    {
        QFETCH(int, minutes);
        QFETCH(QString, texte);
        QCOMPARE(dureeEnHeures(minutes), texte);
    }

    void defaultHours_data()
    {
        QTest::addColumn<QDate>("jour");
        QTest::addColumn<QDateTime>("maintenant");
        QTest::addColumn<QTime>("debut");
        QTest::addColumn<QTime>("fin");
        // A day other than today gets the plain 08:00 to 17:00, whatever the time is now.
        QTest::newRow("another day") << QDate(2026, 3, 1) << local(2, 14, 25) << QTime(8, 0) << QTime(17, 0);
        // For today the end is the earlier of 17:00 and now: 14:25 here, but 17:00 when it is
        // 19:10.
        QTest::newRow("today 14:25") << QDate(2026, 3, 2) << local(2, 14, 25) << QTime(8, 0) << QTime(14, 25);
        QTest::newRow("today 19:10") << QDate(2026, 3, 2) << local(2, 19, 10) << QTime(8, 0) << QTime(17, 0);
        // An end at 07:30 would come before the usual 08:00 start, so the start moves to one hour
        // before the end.
        QTest::newRow("today 07:30") << QDate(2026, 3, 2) << local(2, 7, 30) << QTime(6, 30) << QTime(7, 30);
        // One hour before 00:40 would be the previous day, so the start stops at midnight.
        QTest::newRow("today 00:40") << QDate(2026, 3, 2) << local(2, 0, 40) << QTime(0, 0) << QTime(0, 40);
        // The boundary case: an end at exactly 08:00 also moves the start back, otherwise the
        // proposed day would last zero minutes.
        QTest::newRow("today 08:00") << QDate(2026, 3, 2) << local(2, 8, 0) << QTime(7, 0) << QTime(8, 0);
    }
    void defaultHours()
    {
        QFETCH(QDate, jour);
        QFETCH(QDateTime, maintenant);
        QFETCH(QTime, debut);
        QFETCH(QTime, fin);
        const HeuresProposees heures = heuresParDefaut(jour, maintenant);
        QCOMPARE(heures.debut, debut);
        QCOMPARE(heures.fin, fin);
    }

    void dayBoundsAndErrors()
    {
        // An end time earlier than the start belongs to the next day: 22:00 on the 1st to 06:00 on
        // the 2nd.
        const BornesDeJournee nuit = heuresDeLaJournee(QDate(2026, 3, 1), QTime(22, 0), QTime(6, 0));
        QCOMPARE(nuit.debut, local(1, 22, 0));
        QCOMPARE(*nuit.fin, local(2, 6, 0));
        // Equal times stay on the same date and give an empty day, not one of 24 hours.
        const BornesDeJournee egale = heuresDeLaJournee(QDate(2026, 3, 1), QTime(9, 0), QTime(9, 0));
        QCOMPARE(*egale.fin, egale.debut);
        // No end time means the day is still open, so the end stays empty.
        QVERIFY(!heuresDeLaJournee(QDate(2026, 3, 1), QTime(9, 0), std::nullopt).fin);

        const QDateTime maintenant = local(2, 10, 0);
        // The current minute itself is accepted for both start and end; only a later time is
        // refused.
        QVERIFY(!erreurDHeures(maintenant, maintenant, maintenant));
        QCOMPARE(*erreurDHeures(local(2, 10, 1), std::nullopt, maintenant),
            "Le début n’est pas encore arrivé : choisissez une heure déjà passée.");
        // The start at 08:00 is in the past, so the error concerns the end, 11:00 against a
        // current time of 10:00.
        QCOMPARE(*erreurDHeures(local(2, 8, 0), local(2, 11, 0), maintenant),
            "La fin n’est pas encore arrivée : choisissez une heure déjà passée, ou cochez « Journée encore en cours "
            "».");
    }

    void shortDay_data()
    {
        QTest::addColumn<int>("secondes");
        QTest::addColumn<bool>("tropCourte");
        // The limit is 5 h = 18,000 s and is compared to the second: 17,999 s is still too short,
        // 18,000 s is not.
        QTest::newRow("4 h 59") << 4 * 3600 + 59 * 60 << true;
        QTest::newRow("4 h 59 59 s") << 5 * 3600 - 1 << true;
        QTest::newRow("5 h 00") << 5 * 3600 << false;
    }
    void shortDay()
    {
        QFETCH(int, secondes);
        QFETCH(bool, tropCourte);
        const QDateTime debut = local(2, 7, 0);
        QCOMPARE(journeeTropCourte(debut, debut.addSecs(secondes)), tropCourte);
    }

    void monthKeys()
    {
        QCOMPARE(moisDe(QDate(2025, 3, 31)), "2025-03");
        // The year is padded to four digits, so each key keeps the same yyyy-MM width.
        QCOMPARE(moisDe(QDate(987, 12, 1)), "0987-12");
    }

    void advanceTotalsLeaveCancelledOut()
    {
        const auto avance
            = [](const QString& id, const QString& employe, const QString& nom, double montant, bool annulee) {
                  return QJsonObject { { "id", id }, { "employeeId", employe }, { "employeeName", nom },
                      { "amount", montant }, { "currency", "XAF" }, { "recordedAt", "2026-03-02T09:00:00Z" },
                      { "cancelled", annulee } };
              };
        // Advance 2 is cancelled, leaving 5000 + 1500 = 6500 over two advances. Bruno had no
        // other, so he gets no line at all. "zoé" and "Zoé" share the id e1 and are added
        // together, since grouping goes by id and not by name.
        const MoisDAvances mois = MoisDAvances::fromJson({ { "month", "2026-03" }, { "currency", "XAF" },
            { "advances",
                QJsonArray { avance("1", "e1", "zoé", 5000, false), avance("2", "e2", "Bruno", 2000, true),
                    avance("3", "e1", "Zoé", 1500, false) } } });
        QCOMPARE(mois.totalDuMois(), 6500.0);
        QCOMPARE(mois.nombreVersees(), 2);
        const QList<TotalParEmploye> totaux = mois.totaux();
        QCOMPARE(totaux.size(), 1);
        QCOMPARE(totaux[0].employeeName, "Zoé"); // the last advance's name
        QCOMPARE(totaux[0].total, 6500.0);
        QCOMPARE(libelleDeSource(QString("CASH")), "Caisse du jour (espèces)");
        // A code without a label of its own comes back unchanged, and an absent source gives an
        // empty text.
        QCOMPARE(libelleDeSource(QString("WAVE")), "WAVE");
        QCOMPARE(libelleDeSource(std::nullopt), "");
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included at the end of the
// file.
QUARNET_GUILESS_TEST(TestAttendanceRules)

} // namespace tst_attendance_rules

#include "tst_attendance_rules.moc"
