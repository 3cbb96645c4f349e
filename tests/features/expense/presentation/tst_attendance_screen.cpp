/*
 * Drives the attendance screen against a fake server, a settable clock and a connectivity switch,
 * to check how a day is started, ended, corrected and added. Each test builds its own Appareil,
 * whose `jours` array stands for the server's month: the GET handler reads it at every request, so
 * a test fills it before opening the screen, and what a POST or PUT handler changes in it shows at
 * the next read. Tests act through object names and visible French texts, and let the harness
 * settle or wait for a signal before checking. Several go offline only after a first load, to
 * reach what is queued or kept on the device.
 */
#include "../staff_fixture.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "features/auth/data/auth_repository.h"
#include "features/expense/data/attendance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/presentation/attendance_screen.h"
#include "features/expense/presentation/salary_advances_screen.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_attendance_screen {

namespace {

// Tests state wall-clock hours and the JSON carries UTC, so the hours shown on screen come out the
// same whatever time zone the machine runs in.
QString utc(const QDateTime& local)
{
    return local.toUTC().toString(Qt::ISODate);
}

// One attendance record as the server sends it. Without `fin` neither endedAt nor minutes is
// written, which is how an open or unfinished day looks. With it, minutes counts whole minutes:
// 06:00 to 07:30 is 5400 s, so 90.
QJsonObject jour(const QString& id, const QString& employe, const QString& nom, const QDateTime& debut,
    const QString& etat, std::optional<QDateTime> fin = std::nullopt)
{
    QJsonObject json { { "id", id }, { "employeeId", employe }, { "employeeName", nom }, { "startedAt", utc(debut) },
        { "state", etat } };
    if (fin) {
        json.insert("endedAt", utc(*fin));
        json.insert("minutes", int(debut.secsTo(*fin) / 60));
    }
    return json;
}

// A signed-in device with shop "s1"; the server's month of attendance is `jours`.
struct Appareil : EcransDuPersonnel
{
    explicit Appareil(const QString& role = "EMPLOYEE") : EcransDuPersonnel(role)
    {
        garderAkwa();
        t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(7, 55)));
        // The month asked for is echoed back whatever `jours` holds, so a test must itself put in
        // records that belong to the month on screen.
        t.server.on("GET", "/api/shops/s1/attendance", [this](const RecordedRequest& r) {
            return FakeResponse::json(
                QJsonObject { { "month", r.query.queryItemValue("month") }, { "records", jours } });
        });
        // The day keeps the id the device sent, so the queued day and the server's are one record.
        // It is stored as well as answered, and its start is fixed at 07:55, the hour the clock is
        // set to above, whatever the request says.
        t.server.on("POST", "/api/shops/s1/attendance/start", [this](const RecordedRequest& r) {
            const QJsonObject commence = jour(r.json()["id"].toString(), "user-1", "Awa Diallo",
                QDateTime(QDate(2026, 3, 2), QTime(7, 55)), "IN_PROGRESS");
            jours.prepend(commence);
            return FakeResponse::json(commence);
        });
    }

    // `mine` chooses between the signed-in user's own days and the shop's staff. The base class
    // must be named in the call: this method hides the inherited one, and an unqualified call
    // would turn the screen pointer into a bool and recurse without end.
    AttendanceScreen* ouvrir(bool mine)
    {
        return EcransDuPersonnel::ouvrir(new AttendanceScreen(t.container, boutiqueDuPersonnel(), mine));
    }
    // Needed after a clock change, when a test wants the month judged again at the new time;
    // settling then lets the redraw finish before texts are read.
    void recharger(AttendanceScreen* ecran)
    {
        await(ecran->charger());
        harness.settle();
    }
    AttendanceRepository& repo() { return t.container.read(attendanceRepositoryProvider); }

    QJsonArray jours;
};

} // namespace

class TestAttendanceScreen : public QObject
{
    Q_OBJECT
private slots:
    void aClockInOfflineShowsAtOnceAndTheServersDayComesBackWithTheTick()
    {
        Appareil d;
        AttendanceScreen* ecran = d.ouvrir(true);
        QVERIFY(d.harness.shows("Prêt à commencer"));
        QVERIFY(d.harness.shows("Aucune présence ce mois-ci"));
        QVERIFY(!d.harness.find<QPushButton>("presence-ajouter"));

        // Offline before the click, so the start can only be queued and the screen has to show the
        // day without any answer from the server.
        d.t.connectivity.setOnline(false);
        QVERIFY(d.harness.clickAndWait("presence-bouton", ecran, &EcranDuMois::chargementTermine));
        QVERIFY(d.harness.shows("Journée en cours"));
        QCOMPARE(d.harness.find<QLabel>("presence-ligne")->text(), "En cours depuis 07h55 · à transmettre");
        QVERIFY(d.harness.shows("À transmettre au serveur"));
        QCOMPARE(d.harness.find<QPushButton>("presence-bouton")->text(), "Je termine");
        // "Moi" marks a record made on the device; the one the fake server builds is named "Awa
        // Diallo".
        QCOMPARE(ecran->moisCharge()->records[0].employeeName, "Moi");

        // Exactly midnight tests the boundary: at 00:00 on the 3rd, a day begun on the 2nd and
        // still without an end already counts as unfinished.
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
        d.recharger(ecran);
        QVERIFY(d.harness.shows("Non terminée : à corriger"));
        QVERIFY(d.harness.shows("1 journée(s) non terminée(s) : à corriger"));

        d.t.connectivity.setOnline(true);
        // Counted before the flush, so that the last check proves the screen got the server's day
        // without another GET. That day comes back as IN_PROGRESS, hence "En cours" again although
        // the clock reads 3 March.
        const int lectures = d.t.server.count("GET", "/api/shops/s1/attendance");
        await(d.repo().flushPending());
        const auto envois = d.t.server.requestsTo("POST", "/api/shops/s1/attendance/start");
        QCOMPARE(envois.size(), 1);
        QVERIFY(envois[0].json().toObject().contains("id"));
        QVERIFY(envois[0].json().toObject().contains("queuedSeconds"));
        prevenirLesEcrans(d.t.container);
        // The reload redraws the card: wait for its end state, not for the mark's removal alone.
        QTRY_VERIFY(!d.harness.shows("À transmettre au serveur") && d.harness.shows("En cours"));
        QCOMPARE(d.t.server.count("GET", "/api/shops/s1/attendance"), lectures);
    }

    // The fake server returns Jean's record to both views, so keeping it out of the manager's own
    // one is the client's work. The second opening shows that the record was there all along.
    void aManagersOwnViewLeavesAnEmployeesOpenDayAlone()
    {
        Appareil d("SHOP_MANAGER");
        d.jours = QJsonArray { jour(
            "j1", "e-jean", "Jean Kamga", QDateTime(QDate(2026, 3, 2), QTime(7, 0)), "IN_PROGRESS") };
        d.ouvrir(true);
        QVERIFY(d.harness.shows("Prêt à commencer"));
        QVERIFY(d.harness.shows("Aucune présence ce mois-ci"));
        QVERIFY(!d.harness.shows("07h00"));

        d.ouvrir(false);
        QVERIFY(d.harness.shows("02/03 · Jean Kamga"));
        QVERIFY(d.harness.find<QPushButton>("corriger-j1"));
    }

    void afterSignOutAnotherUserOfflineSeesNoneOfTheFirstUsersDays()
    {
        Appareil d;
        d.jours = QJsonArray { jour("j1", "user-1", "Awa Diallo", QDateTime(QDate(2026, 3, 2), QTime(6, 0)), "CLOSED",
            QDateTime(QDate(2026, 3, 2), QTime(7, 30))) };
        d.t.server.on("GET", "/api/shops/s1/salary-advances/mine",
            FakeResponse::json(QJsonObject { { "month", "2026-03" }, { "currency", "XAF" },
                { "advances",
                    QJsonArray { QJsonObject { { "id", "a1" }, { "employeeId", "user-1" },
                        { "employeeName", "Awa Diallo" }, { "amount", 7000 }, { "currency", "XAF" },
                        { "recordedAt", "2026-03-01T10:00:00Z" } } } } }));
        // Both screens are first opened online as user-1 and seen to show their entry. Without
        // this the device would hold nothing, and the checks after sign-out would pass without
        // proving anything.
        d.ouvrir(true);
        QVERIFY(d.harness.shows("06h00 → 07h30"));
        d.harness.show(new SalaryAdvancesScreen(d.t.container, boutiqueDuPersonnel(), true));
        QTRY_VERIFY(d.harness.shows("Avance du 01/03"));

        AuthRepository auth(d.t.container.read(apiClientProvider), d.t.container.read(sessionStoreProvider), nullptr,
            nullptr, nullptr, DatabaseHelper::instance(), d.t.clock);
        await(auth.logout());
        d.garderAkwa();
        // The next user has the same organisation, role and shop, and so asks for the very same
        // month. Going offline afterwards leaves the device's own copy as the only place the first
        // user's days could come from.
        await(d.t.container.read(sessionStoreProvider)
                  .saveSession("access", "refresh", "org-1", "user-2", "EMPLOYEE", {}, {}, {}, {}));
        d.t.connectivity.setOnline(false);

        d.ouvrir(true);
        QVERIFY(d.harness.shows("Ce mois n’est pas gardé sur cet appareil"));
        QVERIFY(!d.harness.shows("06h00"));
        d.harness.show(new SalaryAdvancesScreen(d.t.container, boutiqueDuPersonnel(), true));
        QTRY_VERIFY(d.harness.shows("Ce mois n’est pas gardé sur cet appareil"));
        QVERIFY(!d.harness.shows("Avance du 01/03"));
    }

    // The day starts at 07:00, so 11:59 gives 4 h 59 and must ask, while 12:00 gives exactly 5 h
    // and must not: the limit itself counts as long enough.
    void endingADayShorterThanFiveHoursAsksFirst_data()
    {
        QTest::addColumn<QTime>("maintenant");
        QTest::addColumn<bool>("question");
        QTest::newRow("4 h 59") << QTime(11, 59) << true;
        QTest::newRow("5 h 00") << QTime(12, 0) << false;
    }
    void endingADayShorterThanFiveHoursAsksFirst()
    {
        QFETCH(QTime, maintenant);
        QFETCH(bool, question);
        Appareil d;
        d.jours = QJsonArray { jour("j1", "user-1", "Awa", QDateTime(QDate(2026, 3, 2), QTime(7, 0)), "IN_PROGRESS") };
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 2), maintenant));
        d.t.connectivity.setOnline(true);
        d.ouvrir(true);
        QVERIFY(d.harness.shows("Journée en cours"));
        // From here an ended day stays in the sync queue, where it can be counted: nothing while
        // the user chooses to go on, one operation once the end is confirmed or when no question
        // was asked.
        d.t.connectivity.setOnline(false);
        QVERIFY(d.harness.click("presence-bouton"));
        d.harness.settle();
        QCOMPARE(bool(d.harness.find("journee-courte")), question);
        if (question) {
            QCOMPARE(d.harness.find<QLabel>("journee-courte-texte")->text(),
                "Vous avez commencé il y a 4 h 59. Une journée dure au moins 5 h 00. Voulez-vous vraiment terminer "
                "maintenant ?");
            // Declining comes first, to show that it queues nothing and leaves the day open; the
            // second click must then bring the same question back, this time accepted.
            QVERIFY(d.harness.click("continuer-ma-journee"));
            d.harness.settle();
            QVERIFY(await(d.t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());
            QVERIFY(d.harness.click("presence-bouton"));
            d.harness.settle();
            QVERIFY(d.harness.click("terminer-quand-meme"));
        }
        QTRY_COMPARE(await(d.t.container.read(syncQueueServiceProvider).pendingOperations()).size(), 1);
        QTRY_VERIFY(d.harness.shows("Prêt à commencer"));
    }

    // The day begins at 22:00 on 1 March and the end entered is 06:00, earlier on the clock than
    // the start, so it has to be sent as 06:00 on 2 March. The clock stands at 09:00 on the 3rd,
    // which puts that end in the past.
    void correctingADayWithoutEndSavesAnEndOnTheNextDay()
    {
        Appareil d("OWNER");
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
        d.jours = QJsonArray { jour("j1", "e1", "Jean", QDateTime(QDate(2026, 3, 1), QTime(22, 0)), "UNFINISHED") };
        // The handler answers with a fixed closed day and ignores the body. What the dialog really
        // sent is therefore checked on the recorded request further down, and the card's new hours
        // only show that the month was read again.
        d.t.server.on("PUT", "/api/shops/s1/attendance/j1", [&d](const RecordedRequest&) {
            d.jours[0] = jour("j1", "e1", "Jean", QDateTime(QDate(2026, 3, 1), QTime(22, 0)), "CLOSED",
                QDateTime(QDate(2026, 3, 2), QTime(6, 0)));
            return FakeResponse::json(d.jours[0]);
        });
        AttendanceScreen* ecran = d.ouvrir(false);
        QVERIFY(d.harness.click("corriger-j1"));
        d.harness.settle();
        QCOMPARE(d.harness.find<QPushButton>("corriger-fin")->text(), "Fin : à indiquer");
        QVERIFY(d.harness.click("corriger-fin"));
        d.harness.settle();
        auto* choix = d.harness.find<ChoixDHeure>("choix-heure");
        // With no end recorded the picker opens on 18:00. This is only a starting point, as the
        // button still reads "à indiquer" until an hour is confirmed.
        QCOMPARE(choix->heure(), QTime(18, 0));
        choix->setHeure(QTime(6, 0));
        QVERIFY(d.harness.click("choix-heure-valider"));
        d.harness.settle();
        QCOMPARE(d.harness.find<QPushButton>("corriger-fin")->text(), "Fin : 06h00");
        QVERIFY(d.harness.clickAndWait("corriger-valider", ecran, &EcranDuMois::chargementTermine));
        const QJsonObject put = d.t.server.requestsTo("PUT", "/api/shops/s1/attendance/j1")[0].json().toObject();
        QCOMPARE(put["endedAt"].toString(), utc(QDateTime(QDate(2026, 3, 2), QTime(6, 0))));
        QVERIFY(d.harness.shows("22h00 → 06h00"));

        // Unlike a start or an end, a correction is not queued when offline: the dialog still
        // opens, but confirming it gives a message instead.
        d.t.connectivity.setOnline(false);
        QVERIFY(d.harness.click("corriger-j1"));
        d.harness.settle();
        QVERIFY(d.harness.click("corriger-valider"));
        QTRY_COMPARE(d.harness.navigator()->snackBars()->currentMessage(),
            "Impossible de corriger des horaires sans connexion.");
    }

    void theAdditionDialogProposesTodaysHoursAndRefusesAnEndNotYetCome()
    {
        Appareil d("OWNER");
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(7, 30)));
        d.t.server.on("GET", "/api/organizations/org-1/users",
            FakeResponse::json(
                QJsonArray { QJsonObject { { "id", "e1" }, { "firstName", "Jean" }, { "lastName", "Kamga" },
                    { "role", "EMPLOYEE" }, { "active", true }, { "createdAt", "2026-01-10T08:00:00Z" } } }));
        d.ouvrir(false);
        QVERIFY(d.harness.click("presence-ajouter"));
        QTRY_VERIFY(d.harness.find("ajout-presence"));
        d.harness.settle();
        // For today the proposed hours stop at the clock: it is 07:30, so the end is 07:30 and the
        // start one hour earlier.
        QCOMPARE(d.harness.find<QPushButton>("ajout-debut")->text(), "Début : 06h30");
        QCOMPARE(d.harness.find<QPushButton>("ajout-fin")->text(), "Fin : 07h30");
        QVERIFY(!d.harness.find<QPushButton>("ajout-valider")->isEnabled()); // no employee yet
        d.harness.find<QComboBox>("ajout-employe")->setCurrentIndex(0);
        QVERIFY(d.harness.find<QPushButton>("ajout-valider")->isEnabled());

        auto* dialogue = d.harness.find<DialogueAjoutDePresence>("ajout-presence");
        // 08:00 is half an hour ahead of the clock, so the end has not come yet and the dialog
        // cannot be confirmed, even with an employee chosen.
        dialogue->setFin(QTime(8, 0));
        d.harness.settle();
        QVERIFY(d.harness.find("ajout-erreur")->isVisible());
        QVERIFY(!d.harness.find<QPushButton>("ajout-valider")->isEnabled());
        // A day still running has no end, so ticking the box hides the end and its error and makes
        // the dialog valid again, although the 08:00 set above was never taken back.
        d.harness.find<QCheckBox>("ajout-en-cours")->setChecked(true);
        d.harness.settle();
        QVERIFY(!d.harness.find("ajout-fin")->isVisible());
        QVERIFY(!d.harness.find("ajout-erreur")->isVisible());
        QVERIFY(d.harness.find<QPushButton>("ajout-valider")->isEnabled());

        // A past day cannot still be running, so the box goes away and the end returns, now at
        // 17:00 instead of the refused 08:00.
        dialogue->choisirJour(QDate(2026, 2, 20));
        d.harness.settle();
        QVERIFY(!d.harness.find("ajout-en-cours")->isVisible());
        QCOMPARE(d.harness.find<QPushButton>("ajout-fin")->text(), "Fin : 17h00");
    }
};

QUARNET_TEST(TestAttendanceScreen)

} // namespace tst_attendance_screen

#include "tst_attendance_screen.moc"
