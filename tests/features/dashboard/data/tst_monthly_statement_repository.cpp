/*
 * Checks the list of monthly statements and the single statement of a month, each read from a fake
 * server with a copy on the device behind it. The tests separate three outcomes: an answer that is
 * stored and returned, a fallback to the copy, and an error passed to the caller. Copies are
 * planted or inspected through the snapshot cache directly, so what is stored can be checked apart
 * from what the repository returns. The list and the single month follow different rules for a 404
 * and for content that does not decode, and the tests hold those differences in place.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "features/dashboard/data/monthly_statement_providers.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>

namespace tst_monthly_statement_repository {

namespace {

const QString shop = QStringLiteral("s1");
const QString listPath = QStringLiteral("/api/shops/s1/monthly-statements");

// There is no label and the count is fractional, so decoding has to fill in the first and cut the
// second to 3.
QJsonObject summary(const char* month, double revenue)
{
    return { { "month", month }, { "currency", "XAF" }, { "revenue", revenue }, { "salesCount", 3.5 } };
}

QJsonObject statement(const char* month, double revenue)
{
    return { { "shopId", shop }, { "month", month }, { "generatedAt", "2025-04-02T05:00:00Z" },
        { "revenue", revenue } };
}

struct Fixture : SignedInFixture
{
    using SignedInFixture::SignedInFixture;
    // Looked up in the container at each call, so a test can change the connectivity or the
    // answers between two calls.
    MonthlyStatementRepository& repo() { return t.container.read(monthlyStatementRepositoryProvider); }
    // The signed-in owner's copy kept under `key`.
    void keep(const QString& key, const QJsonObject& payload)
    {
        // Built from the container's session store and clock and the fixture's database, with the
        // owner as reader. With another reader or database, the repository would not find what is
        // planted here.
        EntitySnapshotCache cache(
            t.container.read(sessionStoreProvider), Lecteurs::proprietaire, database.helper(), t.clock);
        await(cache.save(key, payload));
    }
    std::optional<CachedSnapshot> kept(const QString& key)
    {
        // A new cache object over the same database, so a value found here was written by the code
        // under test or by keep().
        EntitySnapshotCache cache(
            t.container.read(sessionStoreProvider), Lecteurs::proprietaire, database.helper(), t.clock);
        return await(cache.read(key));
    }
};

QStringList months(const QList<MonthlyStatementSummary>& list)
{
    return valeursDe(list, &MonthlyStatementSummary::month);
}

} // namespace

class TestMonthlyStatementRepository : public QObject
{
    Q_OBJECT

private slots:
    void offlineWithoutCopyGivesNothingFromTheCopy()
    {
        // The fixture starts offline, which the request count of 0 at the end confirms.
        Fixture f(false);
        const BilansMensuelsLus list = await(f.repo().liste(shop));
        QVERIFY(list.bilans.isEmpty());
        // The mark is set even when there is no copy: it tells that the server was not the source,
        // not that something was found.
        QVERIFY(list.depuisLaCopie);
        const BilanMensuelLu month = await(f.repo().duMois(shop, "2025-03"));
        QVERIFY(!month.bilan);
        QVERIFY(month.depuisLaCopie);
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void theListIsKeptInTheServersOrderAndReadBackOffline()
    {
        Fixture f;
        // The months are out of order on purpose; sorting them in either direction would break the
        // comparison below.
        f.t.server.on("GET", listPath,
            FakeResponse::json(QJsonArray { summary("2025-03", 10), summary("2025-01", 5), summary("2025-02", 7) }));
        const BilansMensuelsLus list = await(f.repo().liste(shop));
        QVERIFY(!list.depuisLaCopie);
        QCOMPARE(months(list.bilans), QStringList({ "2025-03", "2025-01", "2025-02" }));
        // Without a label from the server, the month itself serves as the label.
        QCOMPARE(list.bilans.first().monthLabel, QStringLiteral("2025-03"));
        QCOMPARE(list.bilans.first().salesCount, 3);
        QCOMPARE(await(f.repo().listeEnCache(shop)), list.bilans);
        // The copy wraps the list in an object under "bilans" and holds the decoded records: the
        // label filled in while decoding is there, although the server never sent it.
        QCOMPARE(f.kept(MonthlyStatementRepository::cleDeLaListe(shop))
                     ->payload.value("bilans")
                     .toArray()
                     .first()
                     .toObject()
                     .value("monthLabel"),
            QJsonValue("2025-03"));
        f.t.connectivity.setOnline(false);
        const BilansMensuelsLus offline = await(f.repo().liste(shop));
        QVERIFY(offline.depuisLaCopie);
        QCOMPARE(offline.bilans, list.bilans);
    }

    void anUnusableAnswerGivesTheCopy_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("no answer") << FakeResponse::dropped();
        // This has the shape of the stored copy, but the server's list must be a bare array.
        // Accepting it would show an empty list in place of the kept month.
        QTest::newRow("object instead of a list") << FakeResponse::json(QJsonObject { { "bilans", QJsonArray {} } });
    }
    void anUnusableAnswerGivesTheCopy()
    {
        QFETCH(FakeResponse, answer);
        Fixture f;
        // The copy is planted before the read, with a month that the answers do not contain, so
        // finding it proves where the list came from.
        f.keep(MonthlyStatementRepository::cleDeLaListe(shop), { { "bilans", QJsonArray { summary("2025-01", 5) } } });
        f.t.server.on("GET", listPath, answer);
        const BilansMensuelsLus list = await(f.repo().liste(shop));
        QVERIFY(list.depuisLaCopie);
        QCOMPARE(months(list.bilans), QStringList({ "2025-01" }));
    }

    void aRefusedListGoesToTheCallerAndLeavesTheCopy_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        // For the list a 404 is an error like any other, whereas for a single month it means that
        // there is no statement.
        QTest::newRow("404") << 404;
    }
    void aRefusedListGoesToTheCallerAndLeavesTheCopy()
    {
        QFETCH(int, status);
        Fixture f;
        f.keep(MonthlyStatementRepository::cleDeLaListe(shop), { { "bilans", QJsonArray { summary("2025-01", 5) } } });
        f.t.server.on(
            "GET", listPath, FakeResponse::json(QJsonObject { { "message", "Serveur en travaux." } }, status));
        const std::exception_ptr failure = failureOf(f.repo().liste(shop));
        QVERIFY(failure);
        // The "?" would appear if the server's message had been lost on its way to the caller.
        QCOMPARE(serverMessageOr(failure, "?"), QStringLiteral("Serveur en travaux."));
        QCOMPARE(months(await(f.repo().listeEnCache(shop))), QStringList({ "2025-01" }));
    }

    void aListElementThatDoesNotDecodeFailsAndKeepsTheCopy()
    {
        Fixture f;
        f.keep(MonthlyStatementRepository::cleDeLaListe(shop), { { "bilans", QJsonArray { summary("2025-01", 5) } } });
        // The first element is valid and the second is empty. One bad element fails the whole
        // list, so February alone is neither returned nor stored.
        f.t.server.on("GET", listPath, FakeResponse::json(QJsonArray { summary("2025-02", 1), QJsonObject {} }));
        // Unlike a single month that does not decode, the list fails here even though a copy
        // exists.
        QVERIFY(failureOf(f.repo().liste(shop)));
        QCOMPARE(months(await(f.repo().listeEnCache(shop))), QStringList({ "2025-01" }));
    }

    void anUnreadableCopyIsAnEmptyList()
    {
        Fixture f;
        // The entry exists but holds text where an array is expected; reading it must give an
        // empty list and not throw.
        f.keep(MonthlyStatementRepository::cleDeLaListe(shop), { { "bilans", "abîmé" } });
        QVERIFY(await(f.repo().listeEnCache(shop)).isEmpty());
    }

    void aMonthIsKeptUnderItsOwnShopAndMonth()
    {
        Fixture f;
        // March is requested and the server answers with February, which makes the key's origin
        // visible: it is built from the month in the answer, not from the one requested.
        f.t.server.on("GET", listPath + "/2025-03", FakeResponse::json(statement("2025-02", 1500.5)));
        const BilanMensuelLu read = await(f.repo().duMois(shop, "2025-03"));
        QVERIFY(!read.depuisLaCopie);
        QCOMPARE(read.bilan->month, QStringLiteral("2025-02"));
        QVERIFY(f.kept(MonthlyStatementRepository::cleDuMois(shop, "2025-02")));
        QVERIFY(!f.kept(MonthlyStatementRepository::cleDuMois(shop, "2025-03")));
        f.t.connectivity.setOnline(false);
        // Filing the answer under the requested month would show February's figures as March's
        // here.
        QVERIFY(!await(f.repo().duMois(shop, "2025-03")).bilan);
        const BilanMensuelLu copy = await(f.repo().duMois(shop, "2025-02"));
        QVERIFY(copy.depuisLaCopie);
        QCOMPARE(copy.bilan, read.bilan);
    }

    void aMonthWithoutStatementTouchesNoCopy()
    {
        Fixture f;
        // Decoded and encoded again, so the planted payload has the stored form and can be
        // compared as a whole at the end.
        const QJsonObject older = MonthlyStatement::fromJson(statement("2025-03", 99)).toJson();
        f.keep(MonthlyStatementRepository::cleDuMois(shop, "2025-03"), older);
        f.t.server.on("GET", listPath + "/2025-03", FakeResponse::json(QJsonObject { { "message", "Aucun" } }, 404));
        const BilanMensuelLu read = await(f.repo().duMois(shop, "2025-03"));
        QVERIFY(!read.bilan);
        // The server did answer, so the older copy is not offered in its place, though it stays on
        // the device.
        QVERIFY(!read.depuisLaCopie);
        QCOMPARE(f.kept(MonthlyStatementRepository::cleDuMois(shop, "2025-03"))->payload, older);
    }

    void aMonthWithoutUsableAnswerGivesTheCopy_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("no answer") << FakeResponse::dropped();
        // An empty array is valid JSON but no statement; it is handled like a missing answer and
        // not like a refusal.
        QTest::newRow("list instead of an object") << FakeResponse::json(QJsonArray {});
    }
    void aMonthWithoutUsableAnswerGivesTheCopy()
    {
        QFETCH(FakeResponse, answer);
        Fixture f;
        f.keep(MonthlyStatementRepository::cleDuMois(shop, "2025-03"),
            MonthlyStatement::fromJson(statement("2025-03", 99)).toJson());
        f.t.server.on("GET", listPath + "/2025-03", answer);
        const BilanMensuelLu read = await(f.repo().duMois(shop, "2025-03"));
        QVERIFY(read.depuisLaCopie);
        // The planted copy has a revenue of 99, which the answers cannot have supplied.
        QCOMPARE(read.bilan->revenue, 99.0);
    }

    void aMonthRefusedOrMalformedGoesToTheCaller_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("500") << FakeResponse::json(QJsonObject { { "message", "Non" } }, 500);
        QTest::newRow("403") << FakeResponse::json(QJsonObject {}, 403);
        // The status is a success but the shop is missing, so decoding fails. No copy is planted
        // in this test, hence the error goes to the caller.
        QTest::newRow("no shop") << FakeResponse::json(QJsonObject { { "month", "2025-03" } });
    }
    void aMonthRefusedOrMalformedGoesToTheCaller()
    {
        QFETCH(FakeResponse, answer);
        Fixture f;
        f.t.server.on("GET", listPath + "/2025-03", answer);
        QVERIFY(failureOf(f.repo().duMois(shop, "2025-03")));
        // A failed read must not leave an entry behind, which would later be served offline as a
        // statement.
        QVERIFY(!f.kept(MonthlyStatementRepository::cleDuMois(shop, "2025-03")));
    }

    // With a copy, an answer that does not read is not an error: the copy is shown, marked as coming from the
    // device, and the copy is left as it was.
    void aMonthThatDoesNotReadGivesTheCopyMarkedAsSuch()
    {
        Fixture f;
        const QJsonObject older = MonthlyStatement::fromJson(statement("2025-03", 99)).toJson();
        f.keep(MonthlyStatementRepository::cleDuMois(shop, "2025-03"), older);
        // The same incomplete answer that is an error when no copy exists.
        f.t.server.on("GET", listPath + "/2025-03", FakeResponse::json(QJsonObject { { "month", "2025-03" } }));
        const BilanMensuelLu read = await(f.repo().duMois(shop, "2025-03"));
        QVERIFY(read.depuisLaCopie && read.illisible);
        QCOMPARE(read.bilan->revenue, 99.0);
        QCOMPARE(f.kept(MonthlyStatementRepository::cleDuMois(shop, "2025-03"))->payload, older);
    }

    void theWarmUpReadsTheList()
    {
        Fixture f;
        // Registers the reading step in the container; without this call the lookup by name below
        // has nothing to find.
        enregistrerLaLectureDesBilansDuMois(f.t.container);
        f.t.server.on("GET", listPath, FakeResponse::json(QJsonArray { summary("2025-03", 10) }));
        // The lookup gives a pointer, checked before use. The name must match the registered one
        // exactly.
        const CacheWarmSteps::Read* read = f.t.container.read(cacheWarmStepsProvider).find("bilans du mois");
        QVERIFY(read);
        await((*read)(f.t.container, shop));
        // The step returns nothing to compare, so its effect is checked through the copy it
        // leaves.
        QCOMPARE(months(await(f.repo().listeEnCache(shop))), QStringList({ "2025-03" }));
    }
};

QUARNET_TEST(TestMonthlyStatementRepository)

} // namespace tst_monthly_statement_repository

#include "tst_monthly_statement_repository.moc"
