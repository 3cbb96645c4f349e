/*
 * Tests the attendance repository without a screen, on a local database, a fake server and a clock
 * set by hand. A month read online is kept on the device for the signed-in user; clock-ins and
 * clock-outs are queued and drawn over that kept month until the server answers. The tests
 * therefore usually read the month once online, cut the connection, record something, and compare
 * the kept month with the requests sent. Corrections and additions take another path: they need
 * the connection and are never queued.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/expense/data/attendance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "platform/errors/app_errors.h"
#include "staff_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_attendance_repository {

namespace {

// Turns a local time into the form used on the wire; Qt ends a UTC time written this way with "Z".
QString utc(const QDateTime& local)
{
    return local.toUTC().toString(Qt::ISODate);
}

// A month without records and without the `current` key, so a day found in it later was added by
// the device or by a reply.
QJsonObject moisVide(const QString& cle)
{
    return QJsonObject { { "month", cle }, { "records", QJsonArray {} } };
}

// A signed-in device with shop "s1" of the organisation, the months of March and April on the server.
struct Appareil : AppareilDuPersonnel
{
    explicit Appareil(bool online = true) : AppareilDuPersonnel(QStringLiteral("EMPLOYEE"), online)
    {
        garderAkwa();
        // The month asked for is echoed with no records, even after a clock-in, so a day shown
        // afterwards cannot come from this read.
        t.server.on("GET", "/api/shops/s1/attendance",
            [](const RecordedRequest& r) { return FakeResponse::json(moisVide(r.query.queryItemValue("month"))); });
        // The reply keeps the id chosen by the device, which lets the accepted day replace the
        // waiting one instead of joining it.
        t.server.on("POST", "/api/shops/s1/attendance/start", [this](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject { { "id", r.json()["id"] }, { "employeeId", "user-1" },
                { "employeeName", "Awa Diallo" }, { "startedAt", debutServeur }, { "state", "IN_PROGRESS" } });
        });
        // Counts the sync ticks that tell the application something has changed. The listener is
        // tied to `garde`, a member, so it does not outlive the fixture.
        t.container.listen<int>(syncTickProvider, &garde, [this](const int&, const int&) { ++prevenu; });
    }

    AttendanceRepository& repo() { return t.container.read(attendanceRepositoryProvider); }
    void lireEnLigne(const QString& cle)
    {
        // The state of the connection is noted first and put back after the read, so this helper
        // also serves a device that is offline and must stay so.
        const bool online = t.connectivity.currentKinds() != QStringList { "none" };
        t.connectivity.setOnline(true);
        await(repo().mois("s1", cle));
        t.connectivity.setOnline(online);
    }
    void seConnecterEnTantQue(const QString& userId)
    {
        // Replaces the session while the database stays, as when two people share one device.
        await(t.container.read(sessionStoreProvider)
                  .saveSession("access", "refresh", "org-1", userId, "EMPLOYEE", {}, {}, {}, {}));
    }

    QObject garde;
    int prevenu = 0;
    QString debutServeur = utc(QDateTime(QDate(2026, 3, 2), QTime(7, 55)));
};

} // namespace

class TestAttendanceRepository : public QObject
{
    Q_OBJECT
private slots:
    void clockInOfflineShowsAtOnceThenTheServersDayWithoutAnotherRead()
    {
        Appareil d;
        // The month has to be kept first: without it the device has nothing to draw the clock-in
        // on, and the cached read is empty.
        d.lireEnLigne("2026-03");
        d.t.connectivity.setOnline(false);
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(7, 55)));
        await(d.repo().commencer("s1"));
        // Offline, this flush must leave the clock-in waiting, as the checks below confirm.
        await(d.repo().flushPending());

        MoisDePresence mois = *await(d.repo().moisEnCache("s1", "2026-03"));
        QCOMPARE(mois.records.size(), 1);
        const JourneeDePresence jour = mois.records[0];
        QCOMPARE(jour.employeeName, "Moi");
        QVERIFY(jour.employeeId.isEmpty());
        QCOMPARE(int(jour.etat), int(EtatPresence::enCours));
        QVERIFY(jour.enAttente);
        QCOMPARE(jour.startedAt, QDateTime(QDate(2026, 3, 2), QTime(7, 55)));
        QCOMPARE(mois.enCours()->id, jour.id);

        // 16 h 05 later, a day never ended.
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
        // The state is worked out at each read from the clock: nothing was written since the
        // clock-in, yet the day has gone from in progress to not ended.
        QCOMPARE(int(await(d.repo().moisEnCache("s1", "2026-03"))->records[0].etat), int(EtatPresence::nonTerminee));

        d.t.connectivity.setOnline(true);
        await(d.repo().flushPending());
        const auto envois = d.t.server.requestsTo("POST", "/api/shops/s1/attendance/start");
        QCOMPARE(envois.size(), 1);
        QCOMPARE(envois[0].json()["id"].toString(), jour.id);
        // The wait is measured when the request leaves: from 7:55 to midnight is 16 × 3600 + 5 ×
        // 60 = 57900 seconds.
        QCOMPARE(envois[0].json()["queuedSeconds"].toInteger(), 57900);
        // The user's id must not be in the request, although the device tells one user's clock-ins
        // from another's.
        QVERIFY(!envois[0].json().toObject().contains("userId"));

        mois = *await(d.repo().moisEnCache("s1", "2026-03"));
        // The server's day has taken the place of the waiting one; two records here would mean
        // that both were kept.
        QCOMPARE(mois.records.size(), 1);
        QCOMPARE(mois.records[0].employeeName, "Awa Diallo");
        QVERIFY(!mois.records[0].enAttente);
        // The single read is the one made at the start, so the server's day came from the reply to
        // the clock-in.
        QCOMPARE(d.t.server.count("GET", "/api/shops/s1/attendance"), 1);
    }

    void overlayDrawsAClockInInItsOwnMonthOnly()
    {
        Appareil d;
        d.lireEnLigne("2026-03");
        d.lireEnLigne("2026-04");
        d.t.connectivity.setOnline(false);
        // Ten minutes before the month ends, so that a short step of the clock crosses into April
        // while the clock-in is still unsent.
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 31), QTime(23, 50)));
        await(d.repo().commencer("s1"));
        d.t.clock.setNow(QDateTime(QDate(2026, 4, 1), QTime(0, 30)));
        QCOMPARE(await(d.repo().moisEnCache("s1", "2026-03"))->records.size(), 1);
        // The clock now says April, but the day belongs to the month it started in.
        QVERIFY(await(d.repo().moisEnCache("s1", "2026-04"))->records.isEmpty());
        // The full read, falling back to the kept month while offline, must agree with the cached
        // one.
        QVERIFY(await(d.repo().mois("s1", "2026-04")).records.isEmpty());
    }

    void unsentClockOutEndsTheDayAfterWholeMinutes()
    {
        Appareil d(false);
        d.lireEnLigne("2026-03");
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        await(d.repo().commencer("s1"));
        // The device gave this id at the clock-in, and it is enough to end the day before the
        // server has heard of it.
        const QString id = await(d.repo().moisEnCache("s1", "2026-03"))->records[0].id;
        d.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(11, 59, 59)));
        await(d.repo().terminer("s1", id));
        const MoisDePresence mois = await(d.repo().mois("s1", "2026-03"));
        QCOMPARE(mois.records.size(), 1);
        // From 10:00:00 to 11:59:59 is 7199 seconds, that is 119 whole minutes; the last 59
        // seconds are dropped, not rounded up.
        QCOMPARE(*mois.records[0].minutes, 119);
        QCOMPARE(int(mois.records[0].etat), int(EtatPresence::terminee));
        QVERIFY(mois.records[0].enAttente);
        QVERIFY(!mois.enCours());
    }

    void aClockOutEndsTheCurrentDayOfAnEarlierMonth()
    {
        Appareil d(false);
        // A day begun on 28 February and still open. It travels in March's `current` field because
        // it is not one of March's records.
        const QJsonObject courant { { "id", "c1" }, { "employeeId", "user-1" }, { "employeeName", "Awa" },
            { "startedAt", "2026-02-28T20:00:00Z" }, { "state", "IN_PROGRESS" } };
        QJsonObject mars = moisVide("2026-03");
        mars.insert("current", courant);
        // The month is written straight into the cache, under a key made of shop, month and user.
        // The key and the "month" wrapper must match what the repository reads.
        await(EntitySnapshotCache(d.database.helper(), d.t.clock)
                  .save("attendance:s1:2026-03:user-1", { { "month", mars } }));
        QCOMPARE(await(d.repo().mois("s1", "2026-03")).enCours()->id, "c1");
        await(d.repo().terminer("s1", "c1"));
        const MoisDePresence mois = await(d.repo().mois("s1", "2026-03"));
        // The unsent clock-out is applied to `current` too, not just to the month's records;
        // otherwise the day would still look open.
        QVERIFY(mois.current->endedAt);
        QVERIFY(mois.current->enAttente);
        QVERIFY(!mois.enCours());
    }

    void eachUserSeesOnlyTheirOwnKeptMonthAndClockIns()
    {
        Appareil d;
        d.lireEnLigne("2026-03");
        d.t.connectivity.setOnline(false);
        await(d.repo().commencer("s1"));

        d.seConnecterEnTantQue("user-2");
        // User-1's month is on the device, but for user-2 nothing is kept, so the offline read
        // fails with a message instead of showing another person's days.
        const std::exception_ptr echec = failureOf(d.repo().mois("s1", "2026-03"));
        QCOMPARE(
            messageOf(echec), "Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");
        QVERIFY(!await(d.repo().moisEnCache("s1", "2026-03")));

        // User-2 now has a kept month of their own, which leaves the unsent clock-in as the one
        // thing that could leak into it.
        d.lireEnLigne("2026-03");
        QVERIFY(await(d.repo().moisEnCache("s1", "2026-03"))->records.isEmpty()); // user-1's clock-in is not theirs
        d.seConnecterEnTantQue("user-1");
        // Nothing was lost in the change of user: the first one finds their month and their
        // waiting clock-in again.
        QCOMPARE(await(d.repo().moisEnCache("s1", "2026-03"))->records.size(), 1);
    }

    void aMalformedAnswerFallsBackToTheKeptMonth()
    {
        Appareil d;
        d.lireEnLigne("2026-03");
        // Valid JSON of the wrong shape, an array where an object is expected, is treated like a
        // failed read and not like an empty month.
        d.t.server.on("GET", "/api/shops/s1/attendance", FakeResponse::json(QJsonArray {}));
        QCOMPARE(await(d.repo().mois("s1", "2026-03")).month, "2026-03");
        d.t.server.on(
            "GET", "/api/shops/s1/attendance", FakeResponse::json(QJsonObject { { "message", "Erreur" } }, 500));
        QCOMPARE(await(d.repo().mois("s1", "2026-03")).month, "2026-03");
    }

    void clockOutsRecordedDuringAPassMakeItTurnOnceMore()
    {
        Appareil d;
        // The delay keeps the first request running while the other clock-outs are recorded. In
        // the path, section 5 is the day's id, because the leading slash makes section 0 empty.
        d.t.server.on("POST", "/api/shops/s1/attendance/*", [](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject { { "id", r.path.section('/', 5, 5) } }).delayed(100);
        });
        // The three calls are deliberately not awaited, so the second and third arrive while the
        // first is still being handled.
        d.repo().terminer("s1", "d1");
        d.repo().terminer("s1", "d2");
        d.repo().terminer("s1", "d3");
        QTRY_COMPARE(d.prevenu, 3);
        await(d.repo().flushPending());
        QStringList envoyes;
        for (const RecordedRequest& r : d.t.server.requests())
            if (r.method == "POST")
                envoyes << r.path;
        // Each clock-out is sent once, in the order it was recorded: the later ones are neither
        // forgotten by the running pass nor sent twice.
        QCOMPARE(envoyes,
            (QStringList { "/api/shops/s1/attendance/d1/end", "/api/shops/s1/attendance/d2/end",
                "/api/shops/s1/attendance/d3/end" }));
        // The additional flush above must not raise another tick.
        QCOMPARE(d.prevenu, 3);
    }

    void correctionAndAdditionNeedTheServerAndSendUtcWithTrimmedNotes()
    {
        Appareil d(false);
        const QDateTime debut(QDate(2026, 3, 1), QTime(22, 0));
        QCOMPARE(messageOf(failureOf(d.repo().corriger(debut, std::nullopt, "j1", QString(), "s1"))),
            "Impossible de corriger des horaires sans connexion.");
        QCOMPARE(messageOf(failureOf(d.repo().ajouter(debut, "e1", std::nullopt, QString(), "s1"))),
            "Impossible d’ajouter une présence sans connexion.");
        // Both calls failed before reaching the network, and the messages say which action was
        // refused.
        QCOMPARE(d.t.server.requestCount(), 0);

        d.t.connectivity.setOnline(true);
        // The month must be kept before the changes, so that the server's replies have a month to
        // be put into.
        d.lireEnLigne("2026-03");
        const QJsonObject jourServeur { { "id", "j9" }, { "employeeId", "e1" }, { "employeeName", "Jean" },
            { "startedAt", utc(debut) }, { "endedAt", utc(debut.addSecs(8 * 3600)) }, { "state", "CLOSED" },
            { "minutes", 480 } };
        d.t.server.on("PUT", "/api/shops/s1/attendance/j1", FakeResponse::json(jourServeur));
        d.t.server.on("POST", "/api/shops/s1/attendance", FakeResponse::json(jourServeur));
        // A note made only of spaces is sent as null, and so is the missing end.
        await(d.repo().corriger(debut, std::nullopt, "j1", QString("   "), "s1"));
        await(d.repo().ajouter(debut, "e1", debut.addSecs(8 * 3600), QString("  oubli  "), "s1"));

        const QJsonObject put = d.t.server.requestsTo("PUT", "/api/shops/s1/attendance/j1")[0].json().toObject();
        // A default QJsonValue is null, so this comparison requires both keys to be present with a
        // null value; leaving them out would fail.
        QCOMPARE(
            put, (QJsonObject { { "startedAt", utc(debut) }, { "endedAt", QJsonValue() }, { "note", QJsonValue() } }));
        QVERIFY(put.value("startedAt").toString().endsWith('Z'));
        const QJsonObject post = d.t.server.requestsTo("POST", "/api/shops/s1/attendance")[0].json().toObject();
        QCOMPARE(post,
            (QJsonObject { { "employeeId", "e1" }, { "startedAt", utc(debut) },
                { "endedAt", utc(debut.addSecs(8 * 3600)) }, { "note", "oubli" } }));
        // Kept once, at the head of its month.
        const MoisDePresence mois = *await(d.repo().moisEnCache("s1", "2026-03"));
        // Both replies describe the same day j9, so the second has to replace the first rather
        // than add a duplicate.
        QCOMPARE(mois.records.size(), 1);
        QCOMPARE(mois.records[0].id, "j9");
    }
};

QUARNET_GUILESS_TEST(TestAttendanceRepository)

} // namespace tst_attendance_repository

#include "tst_attendance_repository.moc"
