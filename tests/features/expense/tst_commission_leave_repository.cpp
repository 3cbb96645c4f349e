/*
 * Runs the commission and leave repositories against a fake server and reads the local snapshot
 * cache beside them. A successful read leaves a copy under a key that names the shop, the period
 * and the user; when the server fails or the device is offline, that copy answers in its place.
 * Changes are different: they need the network and are refused without it. Tests therefore read
 * online first, then break the server or cut the connection, and often compare request counts to
 * prove that nothing was sent.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "features/expense/data/commission_repository.h"
#include "features/expense/data/leave_repository.h"
#include "features/expense/data/staff_providers.h"
#include "platform/errors/app_errors.h"
#include "staff_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_commission_leave_repository {

namespace {

// Only the month and the commission vary. The 20 that the fixture passes agrees with the fixed
// figures: 5 % of a margin of 400.
QJsonObject moisServeur(const QString& mois, double commission)
{
    return { { "month", mois }, { "currency", "XAF" },
        { "employees",
            QJsonArray { QJsonObject { { "employeeId", "user-1" }, { "employeeName", "Jean" }, { "salesCount", 3 },
                { "gross", 1000 }, { "returned", 0 }, { "net", 1000 }, { "margin", 400 }, { "rate", 5 },
                { "commission", commission } } } } };
}

// An empty list is enough here: the leave tests check whether a year can be read, not who is in
// it.
QJsonObject anneeServeur(int annee)
{
    return { { "year", annee }, { "employees", QJsonArray() } };
}

// A signed-in device (user "user-1") with the fake server's commissions and leave.
struct Appareil : AppareilDuPersonnel
{
    // The commission handlers capture this, so the fixture must stay where it was built for as
    // long as the server may call them.
    Appareil() : AppareilDuPersonnel(QStringLiteral("EMPLOYEE"))
    {
        t.server.on(
            "GET", "/api/shops/s1/commissions/mine", [this](const RecordedRequest& r) { return reponseDuMois(r); });
        t.server.on("GET", "/api/organizations/org-1/commissions",
            [this](const RecordedRequest& r) { return reponseDuMois(r); });
        // The requested year is echoed back, so one handler serves both 2026 and 2027.
        t.server.on("GET", "/api/shops/s1/leaves/mine", [](const RecordedRequest& r) {
            return FakeResponse::json(anneeServeur(r.query.queryItemValue("year").toInt()));
        });
        t.server.on("POST", "/api/shops/s1/leaves/propose", FakeResponse::json(QJsonObject(), 201));
        // The wildcard covers the cancel and reject addresses of any leave id.
        t.server.on("POST", "/api/organizations/org-1/leaves/*", FakeResponse::empty());
    }

    // statut is read at each request, so a test can read a month successfully and then make the
    // same address fail. The leave handlers do not look at it.
    FakeResponse reponseDuMois(const RecordedRequest& r)
    {
        if (statut != 200)
            return FakeResponse::json(QJsonObject { { "message", "Erreur du serveur" } }, statut);
        return FakeResponse::json(moisServeur(r.query.queryItemValue("month"), 20));
    }

    CommissionRepository& commissions() { return t.container.read(commissionRepositoryProvider); }
    LeaveRepository& conges() { return t.container.read(leaveRepositoryProvider); }
    // Looks in the cache by its exact key, so the tests also pin the format of the keys.
    bool garde(const QString& cle) { return await(cache.read(cle)).has_value(); }

    EntitySnapshotCache cache;
    int statut = 200;
};

} // namespace

class TestCommissionLeaveRepository : public QObject
{
    Q_OBJECT
private slots:
    void aMonthReadOnceStandsInSilentlyWhenTheServerFails()
    {
        Appareil d;
        // The first argument selects the user's own month (true) or the whole shop's (false), and
        // with it the address that is called.
        const MoisDeCommissions lu = await(d.commissions().mois(true, "2026-03", "org-1", "s1"));
        QCOMPARE(lu.totalDesCommissions(), 20.0);
        // The own month is kept for the signed-in user; the shop's under its own key.
        QVERIFY(d.garde("commissions:s1:2026-03:mine:user-1"));
        QVERIFY(!d.garde("commissions:s1:2026-03:mine"));
        // The read comes first and last() then picks the request it has just made. The
        // organisation's address does not name the shop, so the shop must travel in the query.
        const RecordedRequest shop = [&] {
            await(d.commissions().mois(false, "2026-03", "org-1", "s1"));
            return d.t.server.requestsTo("GET", "/api/organizations/org-1/commissions").last();
        }();
        QCOMPARE(shop.query.queryItemValue("shopId"), "s1");
        // The whole shop's month is kept for an owner only, and for that owner.
        QVERIFY(!d.garde("commissions:s1:2026-03:all"));
        // Only the role changes: the user is still user-1, as the key checked below shows.
        d.t.signIn(QStringLiteral("OWNER"));
        await(d.commissions().mois(false, "2026-03", "org-1", "s1"));
        QVERIFY(d.garde("commissions:s1:2026-03:all:user-1"));

        // From here the server answers 500. March comes from its copy without an error, while
        // February has no copy and must raise one.
        d.statut = 500;
        QCOMPARE(await(d.commissions().mois(true, "2026-03", "org-1", "s1")).employees.size(), 1);
        try {
            await(d.commissions().mois(true, "2026-02", "org-1", "s1"));
            QFAIL("a month never read has no copy");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), "Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");
        }
        d.t.connectivity.setOnline(false);
        // Neither the cached read nor the refused rate change below may add to this count.
        const int avant = d.t.server.requestCount();
        // This call takes the shop, the month and then the own-month flag, an order different from
        // mois(). It finds the copy made while signed in as owner.
        QVERIFY(await(d.commissions().moisEnCache("s1", "2026-03", false)).has_value());
        try {
            await(d.commissions().changerLeTaux("user-1", "org-1", 2.5));
            QFAIL("offline");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), "Impossible de régler un taux sans connexion.");
        }
        QCOMPARE(d.t.server.requestCount(), avant);
    }

    // An organisation whose id is still empty keeps no copy from being read: the server's address is built only
    // when the server is asked, and the copy kept for the shop answers.
    void aKeptCopyReadsBeforeItsAddressCanBeBuilt()
    {
        Appareil d;
        // The owner role is needed because the whole shop's month is kept for nobody else.
        d.t.signIn(QStringLiteral("OWNER"));
        d.t.server.on("GET", "/api/organizations/org-1/leaves", FakeResponse::json(anneeServeur(2026)));
        await(d.commissions().mois(false, "2026-03", "org-1", "s1"));
        await(d.conges().annee("org-1", "s1", 2026, false));
        const int avant = d.t.server.requestCount();
        // The device is still online and the organisation id is empty, yet both reads succeed. The
        // unchanged request count shows that the copies answered.
        QCOMPARE(await(d.commissions().mois(false, "2026-03", QString(), "s1")).totalDesCommissions(), 20.0);
        QVERIFY(await(d.conges().annee(QString(), "s1", 2026, false)).employees.isEmpty());
        QCOMPARE(d.t.server.requestCount(), avant);
    }

    void aRateOfZeroIsSentAsANumber()
    {
        Appareil d;
        d.t.server.on("PUT", "/api/organizations/org-1/employees/e1/commission-rate", FakeResponse::empty());
        await(d.commissions().changerLeTaux("e1", "org-1", 0));
        const QJsonObject corps
            = d.t.server.requestsTo("PUT", "/api/organizations/org-1/employees/e1/commission-rate")[0]
                  .json()
                  .toObject();
        // The whole body is compared: a rate of 0 must be sent as a value, not dropped as if it
        // were missing.
        QCOMPARE(corps, (QJsonObject { { "rate", 0.0 } }));
    }

    void leaveActionsNeedTheNetworkAndSendWhatTheOwnerTyped()
    {
        Appareil d;
        d.t.connectivity.setOnline(false);
        try {
            await(d.conges().annuler("org-1", "c1"));
            QFAIL("offline");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), "Impossible de annuler un congé sans connexion.");
        }
        // The refusal comes before any request leaves the device.
        QCOMPARE(d.t.server.count("POST", "/api/organizations/org-1/leaves/c1/cancel"), 0);
        d.t.connectivity.setOnline(true);
        // A reason made only of spaces is empty once trimmed, and the key is then left out of the
        // body. The second reason loses its outer spaces and is sent.
        await(d.conges().refuser("org-1", "s1", "c1", "   "));
        await(d.conges().refuser("org-1", "s1", "c2", "  Inventaire "));
        QCOMPARE(d.t.server.requestsTo("POST", "/api/organizations/org-1/leaves/c1/reject")[0].json().toObject(),
            QJsonObject());
        QCOMPARE(d.t.server.requestsTo("POST", "/api/organizations/org-1/leaves/c2/reject")[0].json().toObject(),
            (QJsonObject { { "reason", "Inventaire" } }));
    }

    void aProposalOverTheNewYearForgetsOnlyTheFirstYearsOwnCopy()
    {
        Appareil d;
        // Both years are read first, since a copy must exist before its removal can be tested.
        await(d.conges().annee("org-1", "s1", 2026, true));
        await(d.conges().annee("org-1", "s1", 2027, true));
        QVERIFY(d.garde("leaves-mine:s1:2026:user-1"));
        QVERIFY(d.garde("leaves-mine:s1:2027:user-1"));
        // The leave runs from 28 December 2026 to 3 January 2027. Only the copy for the year of
        // the start date is dropped, so 2027 remains readable offline.
        await(d.conges().proposer(QDate(2026, 12, 28), QDate(2027, 1, 3), " Fêtes ", "s1", 5));
        QVERIFY(!d.garde("leaves-mine:s1:2026:user-1"));
        QVERIFY(d.garde("leaves-mine:s1:2027:user-1"));
        const QJsonObject corps = d.t.server.requestsTo("POST", "/api/shops/s1/leaves/propose")[0].json().toObject();
        // Dates go out in ISO form, the 5 days as typed by the caller, and the note without its
        // outer spaces.
        QCOMPARE(corps,
            (QJsonObject {
                { "startDate", "2026-12-28" }, { "endDate", "2027-01-03" }, { "days", 5.0 }, { "note", "Fêtes" } }));

        d.t.connectivity.setOnline(false);
        QVERIFY(await(d.conges().annee("org-1", "s1", 2027, true)).employees.isEmpty());
        try {
            await(d.conges().annee("org-1", "s1", 2026, true));
            QFAIL("forgotten");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), LeaveRepository::anneeNonGardee);
        }
        // With no connection the list of requests comes back empty, where reading a forgotten year
        // raises an error.
        QVERIFY(await(d.conges().demandes("org-1", "s1")).isEmpty());
    }
};

QUARNET_GUILESS_TEST(TestCommissionLeaveRepository)

} // namespace tst_commission_leave_repository

#include "tst_commission_leave_repository.moc"
