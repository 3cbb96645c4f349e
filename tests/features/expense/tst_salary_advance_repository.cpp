/*
 * Checks the list of salary advances that a device shows while some are still waiting to be sent.
 * Appareil plays both sides: its fake server answers from the serveur array and adds posted
 * advances to it. verser queues an advance and sends it when online, mois reads from the server or
 * the kept copy, moisEnCache reads from the device alone, and flushPending sends what waits. The
 * usual order is to load a month, go offline, give an advance, come back and flush, checking that
 * it shows once and is posted once.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/expense/data/salary_advance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "platform/errors/app_errors.h"
#include "staff_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_salary_advance_repository {

namespace {

// The default clientId is null, not a string, so the key is then absent; a given one ties the
// server's advance to the queued one.
QJsonObject avanceServeur(const QString& id, const QString& recordedAt, const QJsonValue& clientId = {})
{
    QJsonObject avance { { "id", id }, { "employeeId", "e1" }, { "employeeName", "Jean Kamga" }, { "amount", 10000 },
        { "currency", "XAF" }, { "paymentMethod", "CASH" }, { "recordedAt", recordedAt }, { "cancelled", false },
        { "recordedBy", "Awa" } };
    if (clientId.isString())
        avance.insert("clientId", clientId);
    return avance;
}

// A signed-in owner's device with shop "s1"; the server's advances of each month, and the accepted ones.
struct Appareil : AppareilDuPersonnel
{
    explicit Appareil(bool online = true) : AppareilDuPersonnel(QStringLiteral("OWNER"), online)
    {
        garderAkwa();
        // Both views get the same list, whatever month is asked. The handlers capture this and
        // read serveur at each request, so a test can change the list later.
        for (const QString path : { "/api/shops/s1/salary-advances", "/api/shops/s1/salary-advances/mine" })
            t.server.on("GET", path, [this](const RecordedRequest& r) {
                return FakeResponse::json(QJsonObject {
                    { "month", r.query.queryItemValue("month") }, { "currency", "XAF" }, { "advances", serveur } });
            });
        t.server.on("POST", "/api/shops/s1/salary-advances", [this](const RecordedRequest& r) {
            // The new id is the list size plus one: with the one advance present at the start, the
            // first post gives srv-2. The client id is sent back so that the device can recognise
            // its own advance.
            const QJsonObject accepte = avanceServeur(QStringLiteral("srv-%1").arg(serveur.size() + 1),
                t.clock.now().toUTC().toString(Qt::ISODate), r.json()["clientId"]);
            serveur.prepend(accepte);
            return FakeResponse::json(accepte, 201).delayed(delai);
        });
    }

    SalaryAdvanceRepository& repo() { return t.container.read(salaryAdvanceRepositoryProvider); }
    QJsonObject dernierEnvoi() const
    {
        return t.server.requestsTo("POST", "/api/shops/s1/salary-advances").last().json().toObject();
    }

    QJsonArray serveur { avanceServeur("a1", "2026-03-01T10:00:00Z") };
    int delai = 0;
};

} // namespace

class TestSalaryAdvanceRepository : public QObject
{
    Q_OBJECT
private slots:
    void anAdvanceGivenOfflineShowsFirstInTheShopViewUntilAccepted()
    {
        Appareil d;
        await(d.repo().mois("s1", "2026-03", false));
        await(d.repo().mois("s1", "2026-03", true));
        d.t.connectivity.setOnline(false);
        await(d.repo().verser("s1", "e2", "Brice Ngono", 2500.5, "MOBILE_MONEY", QString("   ")));

        const MoisDAvances mois = *await(d.repo().moisEnCache("s1", "2026-03", false));
        QCOMPARE(mois.advances.size(), 2);
        const AvanceSurSalaire& attente = mois.advances[0];
        QVERIFY(attente.enAttente);
        QCOMPARE(attente.employeeName, "Brice Ngono");
        QCOMPARE(attente.amount, 2500.5);
        QCOMPARE(attente.currency, "XAF");
        QCOMPARE(*attente.paymentMethod, "MOBILE_MONEY");
        QVERIFY(!attente.note);
        QCOMPARE(attente.recordedAt, d.t.clock.now());
        QCOMPARE(await(d.repo().moisEnCache("s1", "2026-03", true))->advances.size(), 1); // not in the own view
        QCOMPARE(await(d.repo().mois("s1", "2026-03", false)).advances.size(), 2); // offline read from the device

        d.t.connectivity.setOnline(true);
        await(d.repo().flushPending());
        const QJsonObject envoi = d.dernierEnvoi();
        // QJsonObject gives its keys in alphabetical order. The note is missing because three
        // spaces count as no note.
        QCOMPARE(envoi.keys(), (QStringList { "amount", "clientId", "employeeId", "paymentMethod", "queuedSeconds" }));
        // The id shown while waiting is the one sent, which lets the server's answer be matched
        // with the waiting line.
        QCOMPARE(envoi["clientId"].toString(), attente.id);
        QCOMPARE(envoi["amount"].toDouble(), 2500.5);

        // Accepted: kept at the head of the shop view once, read from the device without the server.
        const int lectures = d.t.server.count("GET", "/api/shops/s1/salary-advances");
        const MoisDAvances apres = *await(d.repo().moisEnCache("s1", "2026-03", false));
        QCOMPARE(apres.advances.size(), 2);
        QCOMPARE(apres.advances[0].id, "srv-2");
        QVERIFY(!apres.advances[0].enAttente);
        QCOMPARE(d.t.server.count("GET", "/api/shops/s1/salary-advances"), lectures);
    }

    void aQueuedAdvanceTheAnswerCarriesIsNotDrawnTwice()
    {
        Appareil d(false);
        d.t.connectivity.setOnline(true);
        await(d.repo().mois("s1", "2026-03", false));
        d.t.connectivity.setOnline(false);
        await(d.repo().verser("s1", "e1", "Jean Kamga", 1000, "CASH", QString(" avance du mois ")));
        const QString clientId = await(d.repo().moisEnCache("s1", "2026-03", false))->advances[0].id;
        QCOMPARE(*await(d.repo().moisEnCache("s1", "2026-03", false))->advances[0].note, "avance du mois");
        // Puts the device's advance in the server's list while it is still in the queue, as after
        // a post whose answer got lost. The read must give srv-x and a1, not a third line for the
        // queued copy.
        d.serveur.prepend(avanceServeur("srv-x", "2026-03-02T09:00:00Z", clientId));
        d.t.connectivity.setOnline(true);
        const MoisDAvances mois = await(d.repo().mois("s1", "2026-03", false));
        QCOMPARE(mois.advances.size(), 2);
        QCOMPARE(mois.advances[0].id, "srv-x");
        QVERIFY(!mois.advances[0].enAttente);
        // An advance of another month is not drawn in this one.
        QVERIFY(await(d.repo().mois("s1", "2026-02", false)).advances.size() == 2);
        QCOMPARE(d.t.server.count("POST", "/api/shops/s1/salary-advances"), 0);
        // Being seen in the answer doesn't take the advance out of the queue: the next flush still
        // sends it, with the trimmed note.
        await(d.repo().flushPending());
        QCOMPARE(d.dernierEnvoi()["note"].toString(), "avance du mois");
    }

    void twoAdvancesDuringOnePassAreEachSentOnce()
    {
        Appareil d;
        // Long enough for the second and third advance to be queued while the first is being sent.
        d.delai = 150;
        // The tasks aren't awaited: QCoro tasks start at once and go on when the handle is
        // dropped, so the three overlap.
        d.repo().verser("s1", "e1", "Jean Kamga", 1000, "CASH", std::nullopt);
        d.repo().verser("s1", "e1", "Jean Kamga", 2000, "CASH", std::nullopt);
        d.repo().verser("s1", "e1", "Jean Kamga", 3000, "CASH", std::nullopt);
        QTRY_COMPARE(d.t.server.count("POST", "/api/shops/s1/salary-advances"), 3);
        await(d.repo().flushPending());
        // Waits longer than the 150 ms answer delay, so a late duplicate post has time to show up
        // before the count.
        QTest::qWait(200);
        QCOMPARE(d.t.server.count("POST", "/api/shops/s1/salary-advances"), 3);
        QSet<QString> clientIds;
        for (const RecordedRequest& r : d.t.server.requestsTo("POST", "/api/shops/s1/salary-advances"))
            clientIds.insert(r.json()["clientId"].toString());
        QCOMPARE(clientIds.size(), 3);
    }

    void theOwnViewIsKeptForItsUserOnly()
    {
        Appareil d;
        await(d.repo().mois("s1", "2026-03", true));
        QCOMPARE(d.t.server.count("GET", "/api/shops/s1/salary-advances/mine"), 1);
        // Another user signs in on the same device. The copy of the own view belongs to the first
        // one and must not be served to the second.
        await(d.t.container.read(sessionStoreProvider)
                  .saveSession("access", "refresh", "org-1", "user-2", "EMPLOYEE", {}, {}, {}, {}));
        d.t.connectivity.setOnline(false);
        QVERIFY(!await(d.repo().moisEnCache("s1", "2026-03", true)));
        QCOMPARE(messageOf(failureOf(d.repo().mois("s1", "2026-03", true))),
            "Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");
    }

    void cancellingNeedsTheServer()
    {
        Appareil d(false);
        // Unlike giving an advance, cancelling one isn't queued: offline it fails at once and
        // sends nothing.
        QCOMPARE(messageOf(failureOf(d.repo().annuler("s1", "a1"))), "Impossible d’annuler une avance sans connexion.");
        QCOMPARE(d.t.server.requestCount(), 0);
        d.t.connectivity.setOnline(true);
        d.t.server.on("POST", "/api/shops/s1/salary-advances/a1/cancel", FakeResponse::empty());
        await(d.repo().annuler("s1", "a1"));
        QCOMPARE(d.t.server.count("POST", "/api/shops/s1/salary-advances/a1/cancel"), 1);
        QVERIFY(d.t.server.requestsTo("POST", "/api/shops/s1/salary-advances/a1/cancel")[0].body.isEmpty());
    }
};

QUARNET_GUILESS_TEST(TestSalaryAdvanceRepository)

} // namespace tst_salary_advance_repository

#include "tst_salary_advance_repository.moc"
