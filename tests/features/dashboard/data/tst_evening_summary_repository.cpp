/*
 * Checks how an evening summary is decoded, fetched and kept on the device, using a fake server
 * and a connectivity switch. A test sets the answer for a route, reads through the repository,
 * then changes the answer or goes offline and reads again. The copy served later comes from an
 * earlier successful read in the same test, so the order of the reads matters.
 */
#include "features/dashboard/data/evening_summary_providers.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_evening_summary_repository {

namespace {

// The odd values exercise the decoder: a fractional count, and three actions of which one has
// blank text and one is a number instead of an object.
QJsonObject summary(const QString& date)
{
    return { { "shopId", "shop-1" }, { "date", date }, { "generatedAt", QString(date + "T22:04:00Z") },
        { "currency", "XAF" }, { "salesCount", 3.9 }, { "revenue", 1250.5 },
        { "cashClosings", QJsonArray { QJsonObject { { "discrepancy", -1500 }, { "alert", true } } } },
        { "actions",
            QJsonArray { QJsonObject { { "text", "  " } }, 5, QJsonObject { { "text", " Recommandez le riz" } } } } };
}

const QString latest = QStringLiteral("/api/shops/shop-1/evening-summaries/latest");

} // namespace

class TestEveningSummaryRepository : public QObject
{
    Q_OBJECT
private slots:
    void theRecordReadsAndWritesBack()
    {
        // The count 3.9 is cut to 3, not rounded to 4. Only the third action survives; it keeps
        // its leading space, and its absent code reads as an empty string.
        const EveningSummary s = EveningSummary::fromJson(summary("2025-03-04"));
        QCOMPARE(s.salesCount, 3);
        QCOMPARE(s.actions.size(), 1);
        QCOMPARE(s.actions.first().code, QString());
        QCOMPARE(s.actions.first().text, QString(" Recommandez le riz"));
        QCOMPARE(EveningSummary::fromJson(s.toJson()), s);
        QCOMPARE(EveningSummary().texteAPartager(), QString("\n"));
        QVERIFY_THROWS_EXCEPTION(std::exception, EveningSummary::fromJson({ { "shopId", "shop-1" } }));
        // Only one field is given, so the checks below pin the defaults of the others.
        const EveningSummarySettings r = EveningSummarySettings::fromJson({ { "enabled", false } });
        QVERIFY(!r.enabled);
        QCOMPARE(r.sendHour, 22);
        QCOMPARE(r.cashAlertThreshold, 1000.0);
        QCOMPARE(r.stockAlertThreshold, 1000.0);
        QCOMPARE(r.minSendHour, 17);
        QCOMPARE(r.maxSendHour, 23);
    }

    void noSummaryIsNotAnError_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("no content") << 204;
        QTest::newRow("not found") << 404;
    }
    void noSummaryIsNotAnError()
    {
        QFETCH(int, status);
        SignedInFixture fixture;
        TestContainer& t = fixture.t;
        t.server.on("GET", latest,
            status == 204 ? FakeResponse::empty(204) : FakeResponse::json(QJsonObject { { "message", "x" } }, 404));
        const BilanLu lu = await(t.container.read(eveningSummaryRepositoryProvider).dernier("shop-1"));
        QVERIFY(!lu.bilan);
        // The absence is the server's own answer, so it must not be marked as coming from the
        // device.
        QVERIFY(!lu.depuisLaCopie);
    }

    void theLatestCopyOnlyMovesForward()
    {
        SignedInFixture fixture;
        TestContainer& t = fixture.t;
        EveningSummaryRepository& repo = t.container.read(eveningSummaryRepositoryProvider);
        t.server.on("GET", latest, FakeResponse::json(summary("2025-03-04")));
        QCOMPARE(await(repo.dernier("shop-1")).bilan->date, QString("2025-03-04"));
        // An older day is read after the latest one. If that read replaced the latest copy, the
        // offline read below would give 2 March instead of 4 March.
        t.server.on("GET", "/api/shops/shop-1/evening-summaries/2025-03-02", FakeResponse::json(summary("2025-03-02")));
        QCOMPARE(await(repo.duJour("shop-1", "2025-03-02")).bilan->date, QString("2025-03-02"));

        // An error status reaches the caller even though a copy exists; being offline is what
        // brings the copy out.
        t.server.on("GET", latest, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        QVERIFY(failureOf(repo.dernier("shop-1")));
        t.connectivity.setOnline(false);
        const BilanLu copie = await(repo.dernier("shop-1"));
        QVERIFY(copie.depuisLaCopie);
        QCOMPARE(copie.bilan->date, QString("2025-03-04"));
        QCOMPARE(await(repo.duJour("shop-1", "2025-03-02")).bilan->date, QString("2025-03-02"));
        // This day was never read, so offline there is no summary, yet the call does not fail.
        QVERIFY(!await(repo.duJour("shop-1", "2025-03-01")).bilan);
        QCOMPARE(messageOf(failureOf(repo.reglages("shop-1"))).isEmpty(), false);
    }

    // A summary that does not read: the copy is given, marked as the phone's; without a copy, the error.
    void aSummaryThatDoesNotReadGivesTheCopy()
    {
        SignedInFixture fixture;
        TestContainer& t = fixture.t;
        EveningSummaryRepository& repo = t.container.read(eveningSummaryRepositoryProvider);
        const QJsonObject sansDate { { "shopId", "shop-1" }, { "generatedAt", "2025-03-05T22:00:00Z" } };
        t.server.on("GET", latest, FakeResponse::json(sansDate));
        // Nothing has been kept yet, so the decoding error has nowhere to fall back to.
        QVERIFY(failureOf(repo.dernier("shop-1")));
        t.server.on("GET", latest, FakeResponse::json(summary("2025-03-04")));
        await(repo.dernier("shop-1"));
        t.server.on("GET", latest, FakeResponse::json(sansDate));
        const BilanLu lu = await(repo.dernier("shop-1"));
        // Both flags are needed: the figures come from the device, and the reason is an answer
        // that could not be read.
        QVERIFY(lu.depuisLaCopie && lu.illisible);
        QCOMPARE(lu.bilan->date, QString("2025-03-04"));
    }
};

QUARNET_GUILESS_TEST(TestEveningSummaryRepository)

} // namespace tst_evening_summary_repository

#include "tst_evening_summary_repository.moc"
